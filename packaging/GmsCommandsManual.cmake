# Writes help2man's include for gms's manual page: a COMMANDS section with the help of
# every subcommand that `gms --help` lists, as the tool prints it.
#   cmake -DGMS=path/to/gms -DOUTPUT=gms-commands.h2m -P GmsCommandsManual.cmake
execute_process(COMMAND ${GMS} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)

# The subcommands are the lines of the block after "Subcommands:" that start with two
# blanks and a word (the others carry on a command's words).
string(REGEX MATCH "\nSubcommands:\n([^\n]+\n)*" listed "${help}")
string(REGEX MATCHALL "\n  [a-z]+" names "${listed}")

# roff takes a line that starts with a dot or a quote for a request: such a line of text
# starts with "\&" instead.
function(roff_text variable)
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${${variable}}")
    set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(text "[COMMANDS]\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND ${GMS} ${name} --help OUTPUT_VARIABLE command_help COMMAND_ERROR_IS_FATAL ANY)
    # roff: a backslash is written twice (and a line may not start with a dot or a quote,
    # below).
    string(REPLACE "\\" "\\\\" command_help "${command_help}")
    # What the command does, the lines before its usage, is filled as a paragraph.
    string(FIND "${command_help}" "\nUsage:" usage_start)
    string(SUBSTRING "${command_help}" 0 ${usage_start} summary)
    math(EXPR rest_start "${usage_start} + 1")
    string(SUBSTRING "${command_help}" ${rest_start} -1 rest)
    roff_text(summary)
    string(APPEND text ".SS ${name}\n${summary}\n")
    # The rest line by line, as man lays out options: an entry (two blanks and its names,
    # its words from column 30 or on the lines after) a tagged paragraph, the lines in
    # column 30 its words, every other line a paragraph's. A ";" is kept from CMake's lists.
    string(REPLACE ";" "<semicolon>" rest "${rest}")
    string(REPLACE "\n" ";" lines "${rest}")
    set(new_paragraph TRUE)
    foreach(line IN LISTS lines)
        string(LENGTH "${line}" length)
        if(line STREQUAL "")
            set(new_paragraph TRUE)
        elseif(line MATCHES "^                              ")
            string(STRIP "${line}" words)
            roff_text(words)
            string(APPEND text "${words}\n")
        elseif(line MATCHES "^  [^ ]")
            set(entry "${line}")
            set(words "")
            if(length GREATER 30)
                string(SUBSTRING "${line}" 28 2 gap)
                if(gap STREQUAL "  ")
                    string(SUBSTRING "${line}" 0 28 entry)
                    string(SUBSTRING "${line}" 30 -1 words)
                endif()
            endif()
            string(STRIP "${entry}" entry)
            roff_text(words)
            string(APPEND text ".TP\n${entry}\n")
            if(NOT words STREQUAL "")
                string(APPEND text "${words}\n")
            endif()
            set(new_paragraph TRUE)
        else()
            if(new_paragraph)
                string(APPEND text ".PP\n")
                set(new_paragraph FALSE)
            endif()
            roff_text(line)
            string(APPEND text "${line}\n")
        endif()
    endforeach()
endforeach()
string(REPLACE "<semicolon>" ";" text "${text}")
file(WRITE ${OUTPUT} "${text}")
