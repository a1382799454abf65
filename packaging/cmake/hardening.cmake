# The hardening Debian builds its packages with: stack protector and stack clash
# protection, fortified C library calls and a read-only, immediately bound relocation
# table. (Control-flow protection is not among Debian 12's build flags, and the Qt and
# Highway libraries linked here are built without it.) Added to every target of the
# project, so that the tests run the code the package ships. None of these flags changes
# floating-point code generation: the model's -ffp-contract=off stays as it is.
# The sanitizer builds go without: they check memory their own way.
option(DC_HARDEN "Build with Debian's hardening flags (stack protector, fortify, relro, now)" ON)

function(dc_project_targets directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    dc_project_targets(${subdirectory} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called at the end of the top directory's processing, when every target exists.
function(dc_harden_all_targets)
  set(options -fstack-protector-strong -fstack-clash-protection
              # _FORTIFY_SOURCE needs the optimiser; an unoptimised build would only warn.
              $<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  dc_project_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${target} PRIVATE ${options})
    endif()
    if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
    endif()
  endforeach()
endfunction()

if(DC_HARDEN AND NOT DC_SANITIZE AND NOT DC_SANITIZE_THREAD)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL dc_harden_all_targets)
endif()
