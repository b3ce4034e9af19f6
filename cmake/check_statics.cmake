# Game code keeps no mutable state in the process: class-wide values live in
# each runtime's class store (`class_def::shared`), so two runtimes share
# nothing and a value left out of the class list cannot leak between them.
# Refused in the game folders: a `static` data member or variable (in a class,
# a function or a file) unless const or constexpr, a `thread_local` one, and a
# variable at namespace scope that is not const. Static functions, constants
# and `static_assert`/`static_cast` pass.
#   cmake -DSOURCE_DIR=<repo> -P check_statics.cmake
set(src ${SOURCE_DIR}/src)
set(game_dirs letters taxi shell extras sandbox)
set(files)
foreach(d IN LISTS game_dirs)
  file(GLOB_RECURSE found ${src}/${d}/*.h ${src}/${d}/*.cpp)
  list(APPEND files ${found})
endforeach()
file(GLOB top ${src}/game_classes.*)
list(APPEND files ${top})

set(faults 0)
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${src} ${f})
  file(READ ${f} text)
  # One list element per line: semicolons and brackets would split or glue them.
  string(REPLACE ";" "@semicolon@" text "${text}")
  string(REPLACE "[" "@open@" text "${text}")
  string(REPLACE "]" "@close@" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(n 0)
  foreach(line IN LISTS lines)
    math(EXPR n "${n} + 1")
    string(REGEX REPLACE "//.*" "" code "${line}")
    # The declaration up to its first initializer, body or end: a "(" there
    # makes it a function.
    string(REGEX REPLACE "(=|{|@semicolon@).*" "" head "${code}")
    set(why "")
    if(code MATCHES "(^|[^A-Za-z0-9_])(static|thread_local)[ \t]")
      if(NOT code MATCHES "(^|[^A-Za-z0-9_])(const|constexpr|consteval)[ \t]" AND NOT head MATCHES "\\(")
        set(why "a mutable static")
      endif()
    elseif(code MATCHES "^(inline[ \t]+)?[A-Za-z_][A-Za-z0-9_:<>, *&]*[ \t*&]+[A-Za-z_][A-Za-z0-9_:]*[ \t]*(@open@.*)?(=|{|@semicolon@)")
      # At namespace scope (our layout does not indent namespaces).
      if(NOT code MATCHES "^(inline[ \t]+)?(const|constexpr|constinit[ \t]+const|using|typedef|class|struct|enum|union|namespace|template|return|friend|extern \"C\")[ \t]"
         AND NOT head MATCHES "\\(")
        set(why "a variable at namespace scope")
      endif()
    endif()
    if(why)
      string(REPLACE "@semicolon@" ";" shown "${line}")
      string(REPLACE "@open@" "[" shown "${shown}")
      string(REPLACE "@close@" "]" shown "${shown}")
      string(STRIP "${shown}" shown)
      message(SEND_ERROR "${rel}:${n}: ${why} (class-wide values go in a class_def block): ${shown}")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} mutable static(s) in game code")
endif()
