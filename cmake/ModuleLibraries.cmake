# The gameplay modules' plug-in libraries. One body of module code
# (generated/module) is compiled once into a position-independent static
# library with hidden visibility; each of the eight libraries links it whole
# with its own symbol table (made from its address file by
# generate_module_table.py) and its own build descriptor, and exports only
# XrtModule_GetImageInfo and XrtModule_Register.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The module map and the header of its handles (the functions below are
# called from several folders, so they name these themselves).
macro(_orvane_module_paths)
  set(ORVANE_MODULE_MAP "${PROJECT_SOURCE_DIR}/generated/module/symbols.map")
  set(ORVANE_MODULE_SYMBOLS_HEADER generated/module/symbols.h)
endmacro()

# Symbol handles of the module map for TARGET (the module code), and the map's
# table with every symbol unplaced, added to TABLE_TARGET (the module's own
# tests, which run it under any build's descriptor).
function(orvane_module_symbols target table_target)
  _orvane_module_paths()
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/symbols")
  set(header "${out_dir}/${ORVANE_MODULE_SYMBOLS_HEADER}")
  set(source "${out_dir}/unplaced_symbols.cpp")
  get_filename_component(header_dir "${header}" DIRECTORY)
  file(MAKE_DIRECTORY "${header_dir}")
  add_custom_command(
    OUTPUT "${header}" "${source}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/generate_symbols.py"
            --map "${ORVANE_MODULE_MAP}" --image module --namespace orvane::module
            --header "${header}" --header-name "${ORVANE_MODULE_SYMBOLS_HEADER}"
            --source "${source}"
    DEPENDS "${ORVANE_MODULE_MAP}" "${PROJECT_SOURCE_DIR}/cmake/generate_symbols.py"
    COMMENT "Symbol map of the module code"
    VERBATIM)
  add_custom_target(${target}_symbols DEPENDS "${header}" "${source}")
  target_sources(${target} PRIVATE "${header}")
  target_include_directories(${target} PUBLIC "${out_dir}")
  add_dependencies(${target} ${target}_symbols)
  add_library(${table_target} OBJECT "${source}")
  add_dependencies(${table_target} ${target}_symbols)
  target_include_directories(${table_target} PUBLIC "${out_dir}" ${PROJECT_SOURCE_DIR})
  target_link_libraries(${table_target} PRIVATE orvane_warnings)
endfunction()

# _orvane_module_plugin(<name> <target> <descriptor> <source dir> <host> <output dir>)
# The plug-in library <name> (CMake target <target>) from the address file
# and descriptor source in <source dir> (addresses.txt, build_descriptor.cpp),
# bound to the runtime of <host> and written to <output dir>.
function(_orvane_module_plugin name target descriptor source_dir host output_dir)
  _orvane_module_paths()
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}")
  set(table "${out_dir}/symbol_table.cpp")
  set(missing "${out_dir}/missing_addresses.txt")
  set(addresses "${source_dir}/addresses.txt")
  file(MAKE_DIRECTORY "${out_dir}")
  file(GLOB address_files "${PROJECT_SOURCE_DIR}/generated/*/addresses.txt")
  add_custom_command(
    OUTPUT "${table}" "${missing}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/generate_module_table.py"
            --map "${ORVANE_MODULE_MAP}" --addresses "${addresses}" --library ${name}
            --namespace orvane::module --header-name "${ORVANE_MODULE_SYMBOLS_HEADER}"
            --source "${table}" --missing "${missing}"
    DEPENDS "${ORVANE_MODULE_MAP}" ${address_files}
            "${PROJECT_SOURCE_DIR}/cmake/generate_module_table.py"
            "${PROJECT_SOURCE_DIR}/cmake/generate_symbols.py"
    COMMENT "Symbol table of ${name}"
    VERBATIM)
  # A plug-in library as xrt_add_module_library makes one (hidden
  # visibility, the two exports with their ordinals, bound to the runtime of
  # the program), except for the order of the link: the module code goes in
  # whole (its routines register themselves) and ahead of the program, whose
  # import library on Windows resolves the module code's references to the
  # runtime; the C++ run-time libraries and the logging libraries come
  # before it, the library having its own copy of them as every plug-in does
  # (the program's import library offers the program's copies too).
  add_library(${target} MODULE "${table}" "${source_dir}/build_descriptor.cpp"
              "${PROJECT_SOURCE_DIR}/generated/module/plugin/plugin_exports.cpp")
  if(WIN32)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/xrt/runtime/plugin_exports.def")
  endif()
  add_dependencies(${target} orvane_module)
  set(runtime_libraries "")
  if(WIN32)
    set(runtime_libraries -lstdc++ -lgcc_eh -lgcc -lpthread)
  endif()
  target_link_libraries(${target} PRIVATE
    -Wl,--whole-archive "$<TARGET_FILE:orvane_module>" -Wl,--no-whole-archive ${runtime_libraries}
    spdlog::spdlog fmt::fmt ${host} ${CMAKE_DL_LIBS} orvane_warnings)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:orvane_module>")
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_definitions(${target} PRIVATE ORVANE_MODULE_BUILD=${descriptor})
  target_include_directories(${target} PRIVATE
    "$<TARGET_PROPERTY:orvane_module,INTERFACE_INCLUDE_DIRECTORIES>")
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY "${output_dir}"
    RUNTIME_OUTPUT_DIRECTORY "${output_dir}")
endfunction()

# orvane_module_library(<name> DESCRIPTOR <constant>)
# In the library's own folder (generated/<name>, with addresses.txt and
# build_descriptor.cpp defining the descriptor <constant>): the deliverable,
# bound to the program and written beside it, where the runtime loads it.
function(orvane_module_library name)
  cmake_parse_arguments(ARG "" "DESCRIPTOR" "" ${ARGN})
  _orvane_module_plugin(${name} ${name} ${ARG_DESCRIPTOR} "${CMAKE_CURRENT_SOURCE_DIR}" orvane
                        "$<TARGET_FILE_DIR:orvane>")
  set_property(GLOBAL APPEND PROPERTY ORVANE_MODULE_LIBRARIES
               "${name}|${ARG_DESCRIPTOR}|${CMAKE_CURRENT_SOURCE_DIR}")
endfunction()

# The eight libraries once more, bound to the runtime of the test program
# HOST and written to OUTPUT_DIRECTORY (the tests load them as the program
# would); their targets are named <name>_for_<HOST>.
function(orvane_module_library_copies)
  cmake_parse_arguments(ARG "" "HOST;OUTPUT_DIRECTORY" "" ${ARGN})
  get_property(libraries GLOBAL PROPERTY ORVANE_MODULE_LIBRARIES)
  set(targets "")
  foreach(row IN LISTS libraries)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 0 name)
    list(GET fields 1 descriptor)
    list(GET fields 2 source_dir)
    _orvane_module_plugin(${name} ${name}_for_${ARG_HOST} ${descriptor} "${source_dir}"
                          ${ARG_HOST} "${ARG_OUTPUT_DIRECTORY}")
    orvane_test_debug_info(${name}_for_${ARG_HOST})
    list(APPEND targets ${name}_for_${ARG_HOST})
  endforeach()
  set(ORVANE_MODULE_LIBRARY_COPIES ${targets} PARENT_SCOPE)
endfunction()

# The descriptor sources of all eight libraries, for the module's tests.
function(orvane_module_descriptor_sources out)
  get_property(libraries GLOBAL PROPERTY ORVANE_MODULE_LIBRARIES)
  set(sources "")
  foreach(row IN LISTS libraries)
    string(REPLACE "|" ";" fields "${row}")
    list(GET fields 2 source_dir)
    list(APPEND sources "${source_dir}/build_descriptor.cpp")
  endforeach()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# The same descriptors compiled once for every test and benchmark program
# that runs the module code: OUT receives their objects, listed among a
# program's sources.
function(orvane_module_descriptor_objects out)
  if(NOT TARGET orvane_module_descriptors)
    orvane_module_descriptor_sources(sources)
    add_library(orvane_module_descriptors OBJECT ${sources})
    target_link_libraries(orvane_module_descriptors PRIVATE orvane_module orvane_warnings)
    orvane_test_debug_info(orvane_module_descriptors)
  endif()
  set(${out} $<TARGET_OBJECTS:orvane_module_descriptors> PARENT_SCOPE)
endfunction()
