# Symbol maps of guest images. orvane_guest_symbols(<target> IMAGE <name>
# MAP <file> NAMESPACE <ns> HEADER <include path>) generates the symbol
# handles and table from the map at build time, prints the image's placed and
# unplaced counts, and adds the table to <target>.

find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(orvane_guest_symbols target)
  cmake_parse_arguments(ARG "" "IMAGE;MAP;NAMESPACE;HEADER" "" ${ARGN})
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/symbols")
  set(header "${out_dir}/${ARG_HEADER}")
  get_filename_component(stem "${ARG_HEADER}" NAME_WE)
  set(source "${out_dir}/${stem}.cpp")
  get_filename_component(header_dir "${header}" DIRECTORY)
  file(MAKE_DIRECTORY "${header_dir}")
  set(map "${CMAKE_CURRENT_SOURCE_DIR}/${ARG_MAP}")
  add_custom_command(
    OUTPUT "${header}" "${source}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/generate_symbols.py"
            --map "${map}" --image "${ARG_IMAGE}" --namespace "${ARG_NAMESPACE}"
            --header "${header}" --header-name "${ARG_HEADER}" --source "${source}"
    DEPENDS "${map}" "${PROJECT_SOURCE_DIR}/cmake/generate_symbols.py"
    COMMENT "Symbol map of image ${ARG_IMAGE}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}" "${header}")
  target_include_directories(${target} PUBLIC "${out_dir}")
endfunction()
