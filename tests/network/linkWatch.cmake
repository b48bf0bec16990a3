# The watch for a silent link with the figures the program ships with: cases of about two minutes
# each (the way cut beyond the program's machine, and on it), and one of three and a half (links
# given up, looked at until 200 s after their cut), waiting on the system's timers with nearly no
# processor. They start among the first and wait beside each other and the other tests, without
# taking one of the suite's processors. It runs in the optimised build only, the one users run:
# what it waits on is the system's timers, and the shortened watch's cases take the same code
# through the sanitizers in both builds.
if(NOT PARLAVOX_SANITIZE)
  parlavox_add_test(test_link_watch LABEL network
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/linkWatchTest.cpp
    LIBS parlavox_network parlavox_test_server
    TIMEOUT 420 COST 1000 WAITS "*")
endif()
