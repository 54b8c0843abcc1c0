# Writes help2man's include for gms's manual page: a COMMANDS section with the help of
# every subcommand that `gms --help` lists, as the tool prints it, less the closing
# paragraph that every help repeats after the main one.
#   cmake -DGMS=path/to/gms -DOUTPUT=gms-commands.h2m -P GmsCommandsManual.cmake
execute_process(COMMAND ${GMS} --help OUTPUT_VARIABLE help COMMAND_ERROR_IS_FATAL ANY)

# The subcommands are the lines after "Subcommands:" that start with two blanks and a word.
# The list ends at the first empty line: what follows is the closing paragraph.
string(REGEX MATCH "\nSubcommands:\n(.*)" listed "${help}")
string(FIND "${CMAKE_MATCH_1}" "\n\n" list_end)
string(SUBSTRING "${CMAKE_MATCH_1}" 0 ${list_end} listed)
string(REGEX MATCHALL "\n  [a-z]+" names "\n${listed}")

# The closing paragraph: the text after the last empty line.
string(FIND "${help}" "\n\n" last_break REVERSE)
string(SUBSTRING "${help}" ${last_break} -1 closing)

set(text "[COMMANDS]\n")
foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    execute_process(COMMAND ${GMS} ${name} --help OUTPUT_VARIABLE command_help COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "${closing}" "\n" command_help "${command_help}")
    # roff: a backslash is written twice, and a line may not start with a dot or a quote.
    string(REPLACE "\\" "\\\\" command_help "${command_help}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" command_help "${command_help}")
    # The first line, what the command does, is filled as a paragraph; the rest stands
    # as printed.
    string(FIND "${command_help}" "\n" first_end)
    string(SUBSTRING "${command_help}" 0 ${first_end} summary)
    math(EXPR rest_start "${first_end} + 1")
    string(SUBSTRING "${command_help}" ${rest_start} -1 rest)
    string(APPEND text ".SS ${name}\n${summary}\n.PP\n.nf\n${rest}.fi\n")
endforeach()
file(WRITE ${OUTPUT} "${text}")
