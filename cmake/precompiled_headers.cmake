# Precompiled headers for the targets on Qt and for their tests: Qt's headers are most of what
# such a file compiles. dc_precompile_qt(TARGET Core|Gui|Widgets [TESTS]) adds the common Qt
# headers up to that module (the one the target links), and GoogleTest's with TESTS.
set(dc_qt_headers_Core <QtCore/QString> <QtCore/QObject> <QtCore/QByteArray> <QtCore/QLocale>
                       <QtCore/QDir> <QtCore/QFile> <QtCore/QTemporaryDir>)
set(dc_qt_headers_Gui ${dc_qt_headers_Core} <QtGui/QColor> <QtGui/QImage> <QtGui/QPainter> <QtGui/QFont>)
set(dc_qt_headers_Widgets ${dc_qt_headers_Gui} <QtCore/QTimer> <QtWidgets/QWidget> <QtWidgets/QApplication>
                          <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QCheckBox>
                          <QtWidgets/QLineEdit> <QtWidgets/QMessageBox>)
function(dc_precompile_qt target module)
  if(NOT DC_PRECOMPILED_HEADERS)
    return()
  endif()
  set(headers ${dc_qt_headers_${module}})
  if("TESTS" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h>)
    if(module STREQUAL "Widgets")
      list(APPEND headers <QtTest/QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
