include(${PROJECT_SOURCE_DIR}/cmake/SpirvHeaders.cmake)

# pavik_use_draw_path_fixture(target [shader ...]) gives `target` the draw
# path tests' headless fixture (draw_path_fixture.h): its libraries, its
# include folders and the SPIR-V headers of its three shaders, with the
# further shaders named after the target.
function(pavik_use_draw_path_fixture target)
  set(tests ${PROJECT_SOURCE_DIR}/src/pavik_engine/gpu/render/draw/tests)
  target_link_libraries(${target} PRIVATE pavik_resources pavik_d3d
                                          pavik_headless_video_fixture xrt_testkit)
  target_include_directories(${target} PRIVATE ${tests} ${PROJECT_SOURCE_DIR}/src/pavik_engine/gpu/render/tests)
  rhi_spirv_headers(${target} "${CMAKE_CURRENT_BINARY_DIR}/${target}_spirv"
    "${tests}/shaders/fullscreen.vert" "${tests}/shaders/pixel_constant.frag"
    "${tests}/shaders/bindless_texture.frag" ${ARGN})
endfunction()
