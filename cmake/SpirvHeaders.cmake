# rhi_spirv_headers(TARGET OUT_DIR SHADER...): compiles each GLSL shader to
# SPIR-V at build time and writes it as a C array header
# (<name>_<stage>_spv.h with the array <name>_<stage>_spv) into OUT_DIR, which
# TARGET gets as an include folder; TARGET may be defined in another folder.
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
  # A custom command's outputs are made only for targets of its own folder,
  # and a layer's library takes sources from several folders: the headers
  # are made by a target of this folder that TARGET depends on.
  string(SHA1 key "${headers}")
  string(SUBSTRING "${key}" 0 12 key)
  add_custom_target(${target}_spirv_${key} DEPENDS ${headers})
  add_dependencies(${target} ${target}_spirv_${key})
  target_include_directories(${target} PRIVATE "${out_dir}")
endfunction()
