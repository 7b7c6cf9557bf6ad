# tivano_exports_only(<shared library target> <version script>)
# The library exports what the version script names and nothing else: every
# symbol is hidden by default and the link refuses undefined symbols.
function(tivano_exports_only target map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                                             LINK_DEPENDS ${map})
endfunction()
