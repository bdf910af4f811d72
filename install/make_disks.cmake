# Makes the distribution disk directories; run by the "disks" target with
#   -DDISKS_DIR=<output> -DINSTALLER=<install program> -DPROGRAM=<querno>
#   -DPREVIEW=<querno-preview> -DFONT_TOOL=<querno-font>
#   -DREADME=<README> -DFONTS=<font;font...> -DLHA_CREATE=<jlha>
#   [-DLHA_CHECK=<lhasa>] [-DSTRIP=<strip>]
#
# DISK1 holds everything the installer reads from beside itself: install,
# README, QUERNO1.PAK with the program, QUERNOX.PAK with the virtual printer
# and the font tool, and QUERNO2.PAK with the fonts.
# jlha exits with 0 even when it could not write an archive, so every
# archive is listed back (with lhasa when it is there) before the disk
# counts as made.

foreach(var DISKS_DIR INSTALLER PROGRAM PREVIEW FONT_TOOL README FONTS LHA_CREATE)
  if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
    message(FATAL_ERROR "make_disks: ${var} is not set")
  endif()
endforeach()

set(stage "${DISKS_DIR}/.stage")
set(disk1 "${DISKS_DIR}/DISK1")
file(REMOVE_RECURSE "${stage}" "${disk1}")
file(MAKE_DIRECTORY "${stage}/program" "${stage}/tools" "${stage}/fonts" "${disk1}")

# Programs go onto the disk without their debugging data, which only makes
# the disk larger.
function(copy_program from to)
  file(COPY_FILE "${from}" "${to}")
  if(STRIP)
    execute_process(COMMAND "${STRIP}" --strip-debug "${to}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "make_disks: ${STRIP} failed on ${to}")
    endif()
  endif()
  file(CHMOD "${to}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
       WORLD_READ WORLD_EXECUTE)
endfunction()

copy_program("${PROGRAM}" "${stage}/program/querno")
copy_program("${PREVIEW}" "${stage}/tools/querno-preview")
copy_program("${FONT_TOOL}" "${stage}/tools/querno-font")

set(font_names "")
foreach(font IN LISTS FONTS)
  get_filename_component(name "${font}" NAME)
  file(COPY_FILE "${font}" "${stage}/fonts/${name}")
  list(APPEND font_names "${name}")
endforeach()

function(make_archive archive directory)
  set(names ${ARGN})
  execute_process(
    COMMAND "${LHA_CREATE}" aq "${disk1}/${archive}" ${names}
    WORKING_DIRECTORY "${directory}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT EXISTS "${disk1}/${archive}")
    message(FATAL_ERROR "make_disks: ${LHA_CREATE} could not make ${archive}:\n${output}")
  endif()
  if(LHA_CHECK)
    execute_process(
      COMMAND "${LHA_CHECK}" l "${disk1}/${archive}"
      RESULT_VARIABLE result
      OUTPUT_VARIABLE listing
      ERROR_VARIABLE listing)
    string(TOLOWER "${listing}" listing)
    foreach(name IN LISTS names)
      string(TOLOWER "${name}" lower_name)
      string(FIND "${listing}" " ${lower_name}\n" found)
      if(NOT result EQUAL 0 OR found EQUAL -1)
        message(FATAL_ERROR "make_disks: ${archive} does not hold ${name}:\n${listing}")
      endif()
    endforeach()
  endif()
endfunction()

make_archive(QUERNO1.PAK "${stage}/program" querno)
make_archive(QUERNOX.PAK "${stage}/tools" querno-preview querno-font)
make_archive(QUERNO2.PAK "${stage}/fonts" ${font_names})

copy_program("${INSTALLER}" "${disk1}/install")
file(COPY_FILE "${README}" "${disk1}/README")
file(REMOVE_RECURSE "${stage}")
file(TOUCH "${DISKS_DIR}/disks.stamp")
