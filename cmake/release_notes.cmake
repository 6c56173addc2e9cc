# The releases as CHANGELOG.md tells them ("Keep a Changelog": `## [VERSION] - YYYY-MM-DD`
# headings, newest first), turned into what the packages say about them, so that a version's date
# and notes are written once:
#
#   quarvelingdrome_release_notes(CHANGELOG VERSION MAINTAINER)
#
# sets, in the caller's scope,
#   QUARVELINGDROME_RELEASE_DATE          VERSION's date, YYYY-MM-DD
#   QUARVELINGDROME_RELEASE_DATE_RFC2822  the same day at noon UTC, as Debian's changelog dates
#   QUARVELINGDROME_APPSTREAM_RELEASES    the <release> elements of every release, for AppStream
#   QUARVELINGDROME_DEBIAN_CHANGELOG      the Debian changelog: one entry per release
# and stops the configure when VERSION is not the newest release in CHANGELOG, so a version is
# never shipped without its entry. The [Unreleased] section and the link lines are left out.
#
# An entry's text is copied as it stands: paragraphs and `- ` items (continued on lines indented
# by two spaces) become <p> and <li> in the metadata and `*` items in the Debian changelog; a
# `### Added` heading becomes a <p> before its items in the metadata and is left out in Debian's.

# Day of the week of a date, 0 for Sunday (Sakamoto's method).
function(_quarvelingdrome_weekday year month day out_var)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${out_var} ${weekday} PARENT_SCOPE)
endfunction()

function(_quarvelingdrome_xml_text text out_var)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(quarvelingdrome_release_notes changelog version maintainer)
  file(READ "${changelog}" content)
  # One list item a line; a line's own semicolons and brackets must not split or join items.
  string(REPLACE ";" "@semicolon@" content "${content}")
  string(REPLACE "[" "@open@" content "${content}")
  string(REPLACE "]" "@close@" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  list(APPEND lines "## end")  # closes the last release

  set(releases "")  # version@date pairs, newest first
  set(appstream "")
  set(debian "")
  set(current "")   # the release being read; empty outside one
  set(block "")     # the paragraph or item being read
  set(block_kind "")
  set(item_open FALSE)  # a <ul> is open in the metadata
  set(release_xml "")
  set(release_deb "")
  foreach(raw IN LISTS lines)
    string(REPLACE "@semicolon@" ";" line "${raw}")
    string(REPLACE "@open@" "[" line "${line}")
    string(REPLACE "@close@" "]" line "${line}")
    string(REGEX REPLACE "[ \t\r]+$" "" line "${line}")

    # A block ends at a blank line, a heading, a new item or a link line.
    set(continues FALSE)
    if(block_kind STREQUAL "p" AND line MATCHES "^[^ #-]" AND NOT line MATCHES "^\\[[^]]+\\]:")
      set(continues TRUE)
    elseif(block_kind STREQUAL "li" AND line MATCHES "^  [^ ]")
      set(continues TRUE)
    endif()
    if(continues)
      string(STRIP "${line}" text)
      string(APPEND block "\n${text}")
      continue()
    endif()
    if(NOT block_kind STREQUAL "")
      string(REPLACE "\n" " " flat "${block}")
      _quarvelingdrome_xml_text("${flat}" xml)
      string(REPLACE "\n" "\n    " deb "${block}")
      if(block_kind STREQUAL "li" AND NOT item_open)
        string(APPEND release_xml "        <ul>\n")
        set(item_open TRUE)
      elseif(block_kind STREQUAL "p" AND item_open)
        string(APPEND release_xml "        </ul>\n")
        set(item_open FALSE)
      endif()
      if(block_kind STREQUAL "li")
        string(APPEND release_xml "  ")
      endif()
      string(APPEND release_xml "        <${block_kind}>${xml}</${block_kind}>\n")
      string(APPEND release_deb "  * ${deb}\n")
      set(block "")
      set(block_kind "")
    endif()

    if(line MATCHES "^## ")
      if(NOT current STREQUAL "")
        if(item_open)
          string(APPEND release_xml "        </ul>\n")
          set(item_open FALSE)
        endif()
        string(APPEND appstream "    <release version=\"${current}\" date=\"${current_date}\">\n"
               "      <description>\n${release_xml}      </description>\n    </release>\n")
        if(NOT debian STREQUAL "")
          string(APPEND debian "\n")
        endif()
        string(APPEND debian "quarvelingdrome (${current}) unstable; urgency=medium\n\n"
               "${release_deb}\n -- ${maintainer}  ${current_rfc2822}\n")
        set(current "")
      endif()
      if(line MATCHES "^## \\[([0-9][^]]*)\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
        set(current "${CMAKE_MATCH_1}")
        set(year "${CMAKE_MATCH_2}")
        set(month "${CMAKE_MATCH_3}")
        set(day "${CMAKE_MATCH_4}")
        set(current_date "${year}-${month}-${day}")
        math(EXPR month_number "${month}")  # no leading zero
        math(EXPR day_number "${day}")
        if(month_number LESS 1 OR month_number GREATER 12 OR day_number LESS 1
           OR day_number GREATER 31)
          message(FATAL_ERROR "${changelog}: ${current} has no such date: ${current_date}")
        endif()
        _quarvelingdrome_weekday(${year} ${month_number} ${day_number} weekday)
        set(day_names Sun Mon Tue Wed Thu Fri Sat)
        set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
        list(GET day_names ${weekday} day_name)
        math(EXPR month_index "${month_number} - 1")
        list(GET month_names ${month_index} month_name)
        set(current_rfc2822 "${day_name}, ${day} ${month_name} ${year} 12:00:00 +0000")
        list(APPEND releases "${current}@${current_date}@${current_rfc2822}")
        set(release_xml "")
        set(release_deb "")
      elseif(NOT line MATCHES "^## \\[Unreleased\\]$" AND NOT line STREQUAL "## end")
        message(FATAL_ERROR "${changelog}: a release heading this build cannot read: ${line}\n"
                            "It must be `## [VERSION] - YYYY-MM-DD` or `## [Unreleased]`.")
      endif()
      continue()
    endif()
    if(current STREQUAL "" OR line STREQUAL "" OR line MATCHES "^\\[[^]]+\\]:")
      continue()
    endif()
    if(line MATCHES "^### (.+)$")
      _quarvelingdrome_xml_text("${CMAKE_MATCH_1}" xml)
      if(item_open)
        string(APPEND release_xml "        </ul>\n")
        set(item_open FALSE)
      endif()
      string(APPEND release_xml "        <p>${xml}</p>\n")
    elseif(line MATCHES "^- (.+)$")
      set(block "${CMAKE_MATCH_1}")
      set(block_kind "li")
    else()
      string(STRIP "${line}" block)
      set(block_kind "p")
    endif()
  endforeach()

  if(releases STREQUAL "")
    message(FATAL_ERROR "${changelog} has no release: a heading `## [VERSION] - YYYY-MM-DD`")
  endif()
  list(GET releases 0 newest)
  string(REPLACE "@" ";" newest "${newest}")
  list(GET newest 0 newest_version)
  if(NOT newest_version STREQUAL version)
    message(FATAL_ERROR "The version is ${version} (project(VERSION)), but the newest release in "
                        "${changelog} is ${newest_version}: give ${version} its entry there.")
  endif()
  list(GET newest 1 date)
  list(GET newest 2 rfc2822)
  set(QUARVELINGDROME_RELEASE_DATE "${date}" PARENT_SCOPE)
  set(QUARVELINGDROME_RELEASE_DATE_RFC2822 "${rfc2822}" PARENT_SCOPE)
  string(REGEX REPLACE "\n$" "" appstream "${appstream}")
  set(QUARVELINGDROME_APPSTREAM_RELEASES "${appstream}" PARENT_SCOPE)
  set(QUARVELINGDROME_DEBIAN_CHANGELOG "${debian}" PARENT_SCOPE)
endfunction()
