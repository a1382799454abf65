# The AppStream metainfo: what software centres show, with the releases of NEWS and the
# size of the screenshot in docs/window.png (packaging/take_screenshot.sh makes it).
# The component's ID, reverse-DNS of the homepage as AppStream asks; it never changes, as
# software centres track the tool by it. The desktop entry keeps the package's name.
set(DC_METAINFO_ID io.github.diameter_control.diameter_control)
set(DC_SCREENSHOT_URL "${DC_PACKAGE_HOMEPAGE}/raw/main/docs/window.png"
    CACHE STRING "Where software centres fetch the window's screenshot (docs/window.png) from")

set(screenshot ${CMAKE_SOURCE_DIR}/docs/window.png)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${screenshot})
# A PNG's width and height: the two big-endian words after its IHDR tag, at byte 16.
file(READ ${screenshot} size_hex OFFSET 16 LIMIT 8 HEX)
string(SUBSTRING ${size_hex} 0 8 width_hex)
string(SUBSTRING ${size_hex} 8 8 height_hex)
math(EXPR DC_SCREENSHOT_WIDTH "0x${width_hex}")
math(EXPR DC_SCREENSHOT_HEIGHT "0x${height_hex}")

function(dc_xml_text text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(DC_METAINFO_RELEASES "")
foreach(version date IN ZIP_LISTS dc_news_versions dc_news_dates)
  string(APPEND DC_METAINFO_RELEASES
         "    <release version=\"${version}\" date=\"${date}\">\n      <description>\n        <ul>\n")
  foreach(item IN LISTS dc_news_items_${version})
    dc_xml_text("${item}" item_xml)
    string(APPEND DC_METAINFO_RELEASES "          <li>${item_xml}</li>\n")
  endforeach()
  string(APPEND DC_METAINFO_RELEASES "        </ul>\n      </description>\n    </release>")
  if(NOT version STREQUAL dc_news_versions)
    string(APPEND DC_METAINFO_RELEASES "\n")
  endif()
endforeach()
string(REGEX REPLACE "\n$" "" DC_METAINFO_RELEASES "${DC_METAINFO_RELEASES}")
dc_xml_text("${DC_PACKAGE_HOMEPAGE}" DC_PACKAGE_HOMEPAGE_XML)
dc_xml_text("${DC_SCREENSHOT_URL}" DC_SCREENSHOT_URL_XML)
set(dc_metainfo ${CMAKE_CURRENT_BINARY_DIR}/${DC_METAINFO_ID}.metainfo.xml)
configure_file(${dc_package_name}.metainfo.xml.in ${dc_metainfo} @ONLY)
