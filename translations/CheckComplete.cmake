# cmake -DLUPDATE=... -DTS=... -DFOLDERS="a;b" -DWORK=dir -P CheckComplete.cmake
# Fails when a text the windows show has no translation: lupdate brings a copy of the
# .ts up to date with the sources, and every text it had to add comes in unfinished.
file(MAKE_DIRECTORY ${WORK})
set(copy ${WORK}/kv3_zh_CN.check.ts)
file(COPY_FILE ${TS} ${copy})
execute_process(COMMAND ${LUPDATE} -no-obsolete -locations none ${FOLDERS} -ts ${copy}
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${status}):\n${out}")
endif()
file(READ ${copy} text)
string(REGEX MATCHALL "<source>[^<]*</source>[ \n\r\t]*<translation type=\"unfinished\"" missing "${text}")
if(missing)
  string(REGEX REPLACE "[ \n\r\t]*<translation type=\"unfinished\"" "" missing "${missing}")
  string(REPLACE ";" "\n  " missing "${missing}")
  message(FATAL_ERROR "Texts without a translation in ${TS} (cmake --build <build> --target "
                      "translations-update, then translate them):\n  ${missing}")
endif()
message(STATUS "every shown text has its translation")
