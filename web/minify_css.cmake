# Writes the page's style sheet without its comments and the spaces only a reader needs: the
# page fetches it at every first visit. Its strings hold no runs of spaces nor the marks
# trimmed around, so they stay as they are.
# cmake -DIN=page.css -DOUT=site/page.css -P minify_css.cmake
file(READ "${IN}" css)
string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" css "${css}")
string(REGEX REPLACE "[ \t\r\n]+" " " css "${css}")
string(REGEX REPLACE " ?([{};,>]) ?" "\\1" css "${css}")
string(REPLACE ": " ":" css "${css}")
string(REPLACE ";}" "}" css "${css}")
string(STRIP "${css}" css)
file(WRITE "${OUT}" "${css}\n")
