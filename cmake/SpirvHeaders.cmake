# rhi_spirv_headers(TARGET OUT_DIR SHADER...): compiles each GLSL shader to
# SPIR-V at build time and writes it as a C array header
# (<name>_<stage>_spv.h with the array <name>_<stage>_spv) into OUT_DIR, which
# TARGET gets as an include folder.
find_program(ORVANE_GLSLANG_VALIDATOR glslangValidator REQUIRED)

function(rhi_spirv_headers target out_dir)
  set(headers "")
  foreach(shader IN LISTS ARGN)
    get_filename_component(name "${shader}" NAME_WE)
    get_filename_component(stage "${shader}" LAST_EXT)
    string(SUBSTRING "${stage}" 1 -1 stage)
    set(symbol "${name}_${stage}_spv")
    set(header "${out_dir}/${symbol}.h")
    add_custom_command(
      OUTPUT "${header}"
      COMMAND "${ORVANE_GLSLANG_VALIDATOR}" -V --target-env vulkan1.2 --quiet --vn "${symbol}" -o "${header}" "${shader}"
      DEPENDS "${shader}"
      COMMENT "Compiling ${name}.${stage} to SPIR-V"
      VERBATIM)
    list(APPEND headers "${header}")
  endforeach()
  target_sources(${target} PRIVATE ${headers})
  target_include_directories(${target} PRIVATE "${out_dir}")
endfunction()
