# Texts that name the author, fixed when the program is built. The title line
# has 13 columns for the credit and 18 for the notice (a shorter text is
# padded with blanks: CMake drops trailing blanks from a -D value), and the
# contact line must fit on one 80-column row.
set(ADAGIOUS_AUTHOR_CREDIT "Adagious Team" CACHE STRING "Author credit of the title line (at most 13 characters)")
set(ADAGIOUS_COPYRIGHT "Copyright (C) 2026" CACHE STRING "Copyright notice of the title and signature lines (at most 18 characters)")
set(ADAGIOUS_CONTACT "sysop@example.org" CACHE STRING "Contact address of the closing line and the documentation (at most 60 characters)")
set(ADAGIOUS_MAINTAINER "Adagious developers <adagious@example.org>" CACHE STRING "Maintainer field of the Debian package: name <address>")

function(adagious_check_setting name value comparison limit)
  string(LENGTH "${value}" length)
  if(NOT length ${comparison} ${limit})
    message(FATAL_ERROR "${name} is \"${value}\" (${length} characters); it may have at most ${limit}.")
  endif()
  if(NOT value MATCHES "^[ -~]*$" OR value MATCHES "[\"\\\\]")
    message(FATAL_ERROR "${name} must be printable ASCII without quotes or backslashes.")
  endif()
endfunction()

adagious_check_setting(ADAGIOUS_AUTHOR_CREDIT "${ADAGIOUS_AUTHOR_CREDIT}" LESS_EQUAL 13)
adagious_check_setting(ADAGIOUS_COPYRIGHT "${ADAGIOUS_COPYRIGHT}" LESS_EQUAL 18)

# `name` padded with blanks to `width` columns, as ${name}_FILLED.
function(adagious_fill_setting name width)
  string(LENGTH "${${name}}" length)
  math(EXPR blanks "${width} - ${length}")
  set(pad "")
  if(blanks GREATER 0)
    string(REPEAT " " ${blanks} pad)
  endif()
  set(${name}_FILLED "${${name}}${pad}" PARENT_SCOPE)
endfunction()
adagious_fill_setting(ADAGIOUS_AUTHOR_CREDIT 13)
adagious_fill_setting(ADAGIOUS_COPYRIGHT 18)
adagious_check_setting(ADAGIOUS_CONTACT "${ADAGIOUS_CONTACT}" LESS_EQUAL 60)
string(LENGTH "${ADAGIOUS_CONTACT}" contact_length)
if(contact_length EQUAL 0)
  message(FATAL_ERROR "ADAGIOUS_CONTACT must not be empty.")
endif()
