file(GLOB MODEL_GUI_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*GuiTest.cpp)
# 36 s in the sanitizer build beside a build, 70 s among the suite's other tests, 120 s and more
# when the machine is loaded further: most of it is the file system's work on the avatars'
# folder of 200,000 names, which the limit is there to bound, not to time.
parlavox_add_test(test_model_gui LABEL model WX TIMEOUT 300 SOURCES ${MODEL_GUI_TEST_SOURCES} LIBS parlavox_model)
