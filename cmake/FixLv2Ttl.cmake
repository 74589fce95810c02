# Corrects the plug-in description that JUCE 7's LV2 helper writes into the bundle's dsp.ttl:
#
# - Scale points. The helper gives the k-th scale point of a choice or switch the value k / (n - 1)
#   on a 0..1 scale, while the parameter declares (and the plug-in takes) its plain range, so
#   "Reelio" of a 0..8 algorithm choice reads 0.25. JUCE's discrete parameters step by one over
#   their plain range, so the k-th point is minimum + k.
# - Plug-in class. The helper writes plain lv2:Plugin; hosts file the plug-in under delays with
#   lv2:DelayPlugin (lv2:Plugin stays, as hosts that do not know the class fall back to it).
# - Mailbox. Without a company e-mail the helper writes foaf:mbox <>, which resolves to the file's
#   own path; it is dropped. An address is written as a mailto: URI.
# - Switches. The helper declares every value atom:Float; switches are declared atom:Bool, the one
#   type from which Ardour and jalv build a switch instead of a 0..1 slider. The plug-in reads the
#   Bool atoms those hosts then send as 0 or 1.
#
# Run after the helper on every build: cmake -DBUNDLE=<path of the .lv2 folder> -P FixLv2Ttl.cmake
# The script is idempotent and stops the build if the file is not laid out as expected.

cmake_minimum_required(VERSION 3.22)

if(NOT BUNDLE)
    message(FATAL_ERROR "FixLv2Ttl.cmake: pass -DBUNDLE=<path of the .lv2 folder>")
endif()

set(ttl_file "${BUNDLE}/dsp.ttl")
if(NOT EXISTS "${ttl_file}")
    message(FATAL_ERROR "FixLv2Ttl.cmake: ${ttl_file} does not exist")
endif()
file(READ "${ttl_file}" original)

# CMake lists split at ';', keep '[...]' together and escape with '\': stand-ins keep every line
# of the file one list element.
set(text "${original}")
string(REPLACE "\\" "@VEXIL_BACKSLASH@" text "${text}")
string(REPLACE ";" "@VEXIL_SEMICOLON@" text "${text}")
string(REPLACE "[" "@VEXIL_OPEN@" text "${text}")
string(REPLACE "]" "@VEXIL_CLOSE@" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(S "@VEXIL_SEMICOLON@")
set(out "")
set(first_line TRUE)
set(parameter "")
set(parameters_seen 0)
set(class_lines 0)

# The switches: parameters whose block says lv2:toggled, which comes after their range.
set(switches "")
set(parameter "")
foreach(line IN LISTS lines)
    if(line MATCHES "^plug:([^ \t]+)$")
        set(parameter "${CMAKE_MATCH_1}")
    elseif(line STREQUAL "")
        set(parameter "")
    elseif(NOT parameter STREQUAL "" AND line MATCHES "^\tlv2:portProperty .*lv2:toggled")
        list(APPEND switches "${parameter}")
    endif()
endforeach()
set(parameter "")

# Checks the scale points of the parameter block that just ended.
macro(finish_parameter)
    if(NOT parameter STREQUAL "" AND point_count GREATER 0)
        if(NOT minimum MATCHES "^-?[0-9]+$" OR NOT maximum MATCHES "^-?[0-9]+$")
            message(FATAL_ERROR "FixLv2Ttl.cmake: ${parameter} has scale points but the range ${minimum}..${maximum} is not in whole steps")
        endif()
        math(EXPR expected_count "${maximum} - ${minimum} + 1")
        if(NOT point_count EQUAL expected_count)
            message(FATAL_ERROR "FixLv2Ttl.cmake: ${parameter} has ${point_count} scale points for the range ${minimum}..${maximum}")
        endif()
    endif()
    if(NOT parameter STREQUAL "" AND is_switch AND NOT (minimum STREQUAL "0" AND maximum STREQUAL "1"))
        message(FATAL_ERROR "FixLv2Ttl.cmake: switch ${parameter} has the range ${minimum}..${maximum}")
    endif()
    set(parameter "")
    set(is_switch FALSE)
endmacro()

foreach(line IN LISTS lines)
    if(line MATCHES "^plug:([^ \t]+)$")
        finish_parameter()
        set(parameter "${CMAKE_MATCH_1}")
        set(minimum "")
        set(maximum "")
        set(point_count 0)
        list(FIND switches "${parameter}" switch_at)
        if(switch_at EQUAL -1)
            set(is_switch FALSE)
        else()
            set(is_switch TRUE)
        endif()
        math(EXPR parameters_seen "${parameters_seen} + 1")
    elseif(line STREQUAL "")
        finish_parameter()
    elseif(NOT parameter STREQUAL "")
        if(is_switch AND line STREQUAL "\trdfs:range atom:Float ${S}")
            set(line "\trdfs:range atom:Bool ${S}")
        elseif(line MATCHES "^\tlv2:minimum ([^ \t]+)")
            set(minimum "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^\tlv2:maximum ([^ \t]+)")
            set(maximum "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^\t\trdf:value [^ \t]+ ${S}$")
            if(minimum STREQUAL "")
                message(FATAL_ERROR "FixLv2Ttl.cmake: ${parameter} lists scale points before its minimum")
            endif()
            math(EXPR value "${minimum} + ${point_count}")
            set(line "\t\trdf:value ${value} ${S}")
            math(EXPR point_count "${point_count} + 1")
        endif()
    endif()

    if(line STREQUAL "\ta lv2:Plugin ${S}")
        set(line "\ta lv2:DelayPlugin , lv2:Plugin ${S}")
    endif()
    if(line STREQUAL "\ta lv2:DelayPlugin , lv2:Plugin ${S}")
        math(EXPR class_lines "${class_lines} + 1")
    endif()

    if(line MATCHES "^\t\tfoaf:mbox <([^>]*)> ${S}$")
        set(address "${CMAKE_MATCH_1}")
        if(address STREQUAL "")
            continue()
        endif()
        if(NOT address MATCHES "^mailto:")
            set(line "\t\tfoaf:mbox <mailto:${address}> ${S}")
        endif()
    endif()

    if(first_line)
        set(out "${line}")
        set(first_line FALSE)
    else()
        string(APPEND out "\n${line}")
    endif()
endforeach()
finish_parameter()

if(parameters_seen EQUAL 0 OR NOT class_lines EQUAL 1)
    message(FATAL_ERROR "FixLv2Ttl.cmake: ${ttl_file} is not laid out as JUCE 7's LV2 helper writes it "
                        "(${parameters_seen} parameters, ${class_lines} plug-in class lines)")
endif()

string(REPLACE "@VEXIL_OPEN@" "[" out "${out}")
string(REPLACE "@VEXIL_CLOSE@" "]" out "${out}")
string(REPLACE "@VEXIL_SEMICOLON@" ";" out "${out}")
string(REPLACE "@VEXIL_BACKSLASH@" "\\" out "${out}")

if(NOT out STREQUAL original)
    file(WRITE "${ttl_file}" "${out}")
endif()
