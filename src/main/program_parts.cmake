# Parts of the program around its start-up: the bundled DLC installation,
# the shader tool modes and the frame capture. Included by this folder's
# CMakeLists.txt; the program links orvane_program_parts and
# orvane_frame_capture.
add_library(orvane_program_parts STATIC
  ${CMAKE_CURRENT_LIST_DIR}/dlc_install.cpp
  ${CMAKE_CURRENT_LIST_DIR}/shader_tool_modes.cpp
)
target_include_directories(orvane_program_parts PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvane_program_parts PUBLIC xrt_runtime xrt_base PRIVATE orvane_warnings)

# The frame capture asks the Pavik renderer's presentation for its frame.
add_library(orvane_frame_capture STATIC ${CMAKE_CURRENT_LIST_DIR}/frame_capture.cpp)
target_include_directories(orvane_frame_capture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(orvane_frame_capture PUBLIC pavik_device xrt_base PRIVATE orvane_warnings)

orvane_add_test(orvane_program_parts_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/dlc_install_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/shader_tool_modes_test.cpp
  LIBS orvane_program_parts xrt_testkit)

orvane_add_test(orvane_frame_capture_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/frame_capture_test.cpp
  LIBS orvane_frame_capture xrt_testkit)
