# cmake -DPROGRAM=<test program> -P CheckWatchdog.cmake
# Runs the watchdog's self-test with a limit of 2 s: the hanging test must be
# named as hung, the test after it must still pass, and the program must fail.
set(ENV{TIVANO_WATCHDOG_SELF_TEST} 1)
set(ENV{TIVANO_TEST_HANG_LIMIT_S} 2)
execute_process(COMMAND ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors
                TIMEOUT 120)
foreach(expected "[  HUNG    ] WatchdogSelfTest.Hangs did not finish"
                 "[       OK ] WatchdogSelfTest.RunsAfterTheHang"
                 "these tests did not finish and failed: WatchdogSelfTest.Hangs")
  string(FIND "${output}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "missing \"${expected}\" in:\n${output}\n${errors}")
  endif()
endforeach()
if(status EQUAL 0)
  message(FATAL_ERROR "the program passed although a test hung:\n${output}")
endif()
