# The demo update program in OUTPUT: an executable shell script of about
# 2 MB (the size of a real update) that records its run in "update.log"
# beside it, and "update.exe.sha256" as the update service serves it.
set(program "${OUTPUT}/update.exe")
string(REPEAT "# padding: an update program is a few megabytes long.\n" 40000 padding)
file(WRITE "${program}"
  "#!/bin/sh\n"
  "# The demo update program: it records its run beside itself.\n"
  "echo \"update ran $(date '+%Y-%m-%d %H:%M:%S')\" >> \"$(dirname \"$0\")/update.log\"\n"
  "exit 0\n"
  "${padding}")
file(CHMOD "${program}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(SHA256 "${program}" hash)
file(WRITE "${program}.sha256" "${hash}  update.exe\n")
