# The Debian changelog, made from NEWS and the project's version. The package is native
# (its version has no Debian revision), so the file is changelog.gz.
dc_read_news(${CMAKE_CURRENT_SOURCE_DIR}/NEWS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/NEWS)
list(GET dc_news_versions 0 dc_news_latest)
if(NOT dc_news_latest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/NEWS starts with ${dc_news_latest}, the project is ${PROJECT_VERSION}: "
                      "add the release's news at the top of packaging/NEWS")
endif()
list(GET dc_news_dates 0 dc_news_latest_date)

set(changelog "")
foreach(version date IN ZIP_LISTS dc_news_versions dc_news_dates)
  string(APPEND changelog "${dc_package_name} (${version}) unstable; urgency=medium\n\n")
  foreach(item IN LISTS dc_news_items_${version})
    dc_wrap("${item}" 80 "  * " "    " lines)
    string(APPEND changelog "${lines}\n")
  endforeach()
  dc_changelog_date(${date} rfc_date)
  string(APPEND changelog "\n -- ${DC_PACKAGE_MAINTAINER}  ${rfc_date}\n\n")
endforeach()
string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/changelog CONTENT "${changelog}" @ONLY)
