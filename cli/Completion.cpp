/*
 * Builds a bash, zsh or fish completion script out of the command definitions held by a CLI11 app.
 * Model walks the subcommands once and reduces them to plain structs; each script builder then
 * only reads those structs and joins text. What an option's value completes to is decided by its
 * type name, so changing a type name changes the completion. Text passes through a quoting helper
 * suited to its shell before it enters the script. Subcommands and options must be registered on
 * the app before the script is made.
 */
#include "cli/Completion.h"

#include <vector>

namespace {

// None means that no value follows, while Other means that one does but nothing can be suggested
// for it. The two must stay apart: after an Other option the next word is its value, after a None
// option it is an ordinary word.
enum class ValueKind { None, Files, Folders, Choices, Other };

// Holds a named option, since Model turns nameless ones into the command's arguments. The choices
// are filled only when value is Choices.
struct OptionModel {
    std::vector<std::string> longNames;   // without "--"
    std::vector<std::string> shortNames;  // without "-"
    std::string description;
    ValueKind value = ValueKind::None;
    std::vector<std::string> choices;
};

// One kind stands for all positional arguments of the command, however many it declares.
struct CommandModel {
    std::string name;
    std::string description;
    std::vector<OptionModel> options;
    ValueKind arguments = ValueKind::None;
};

// The kind of value a type name ("FILE", "TEXT:{a,b}", "UINT:POSITIVE") stands for.
ValueKind KindOf(const std::string& type, std::vector<std::string>& choices) {
    // For "TEXT:{a,b}", ten characters long, ":{" is found at 4, so the list starts at 6 and is 10
    // - 4 - 3 = 3 characters long: "a,b".
    const std::size_t open = type.find(":{");
    if (open != std::string::npos && type.back() == '}') {
        std::string list = type.substr(open + 2, type.size() - open - 3);
        // The last item has no comma after it, so its end is clamped to the list's size. With
        // "a,b" start goes 0, 2, 4 and the loop ends after "b". An empty list gives one empty
        // choice.
        for (std::size_t start = 0; start <= list.size();) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            choices.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
        return ValueKind::Choices;
    }
    // Without a colon find returns npos and the whole type is the head. "UINT:POSITIVE" gives
    // "UINT", which falls through to Other.
    const std::string head = type.substr(0, type.find(':'));
    if (head == "FILE" || head == "DB" || head == "PATH") {
        return ValueKind::Files;
    }
    return head == "FOLDER" ? ValueKind::Folders : ValueKind::Other;
}

// The first sentence of a description, short enough for a menu.
std::string Short(const std::string& description) {
    // The cut is at the first colon, semicolon, opening parenthesis or line break, not at a full
    // stop; without one of them the whole text is kept. The compare command's description becomes
    // "List the records added, removed and changed between two databases", with the blank before
    // its parenthesis trimmed.
    std::string text = description.substr(0, description.find_first_of(":;(\n"));
    while (!text.empty() && (text.back() == ' ' || text.back() == ',')) {
        text.pop_back();
    }
    // 67 characters plus three dots keep a cut text at exactly 70.
    return text.size() > 70 ? text.substr(0, 67) + "..." : text;
}

// The options of a command and of its option groups, which hold options of their own.
std::vector<CLI::Option*> OptionsOf(CLI::App& command) {
    std::vector<CLI::Option*> options = command.get_options();
    // CLI11 stores an option group as a subcommand without a name, which is why Model filters for
    // the opposite. Passing a filter matters: without one, get_subcommands lists only the
    // subcommands that were parsed. The recursion reaches groups inside groups.
    for (CLI::App* group :
         command.get_subcommands([](CLI::App* sub) { return sub->get_name().empty(); })) {
        const std::vector<CLI::Option*> grouped = OptionsOf(*group);
        options.insert(options.end(), grouped.begin(), grouped.end());
    }
    return options;
}

std::vector<CommandModel> Model(CLI::App& app) {
    std::vector<CommandModel> commands;
    for (CLI::App* sub :
         app.get_subcommands([](CLI::App* sub) { return !sub->get_name().empty(); })) {
        CommandModel command;
        command.name = sub->get_name();
        command.description = Short(sub->get_description());
        // A prefix command takes the words after its options as they come: paths, here.
        command.arguments = sub->get_prefix_command() ? ValueKind::Files : ValueKind::None;
        for (CLI::Option* option : OptionsOf(*sub)) {
            std::vector<std::string> choices;
            // A maximum of zero items marks a flag such as --json. It is tested before the type
            // name, because KindOf cannot answer None.
            const ValueKind kind = option->get_items_expected_max() == 0
                                       ? ValueKind::None
                                       : KindOf(option->get_type_name(), choices);
            // An option without long or short names is positional. It replaces the kind set above
            // for a prefix command, and with several positionals the last one decides.
            if (option->get_lnames().empty() && option->get_snames().empty()) {
                command.arguments = kind;
                continue;
            }
            // The values are matched to OptionModel's fields by position, so this list has to
            // follow the order in which they are declared.
            command.options.push_back({option->get_lnames(), option->get_snames(),
                                       Short(option->get_description()), kind, choices});
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

// A separator is added only once the text holds something, so there is none at the start or the
// end. No words give an empty string.
std::string Joined(const std::vector<std::string>& words, std::string_view separator = " ") {
    std::string text;
    for (const std::string& word : words) {
        text.append(text.empty() ? "" : separator).append(word);
    }
    return text;
}

// Choices as a shell's word list holds them: each "$" escaped, since the
// list is expanded before it is offered ("$EP_DOS" is an anchor, no variable).
std::string ChoiceWords(const std::vector<std::string>& choices) {
    // The shell splits the finished list at blanks, so each choice has to be a single word.
    // "$EP_DOS" is written as "\$EP_DOS".
    std::string words;
    for (const std::string& choice : choices) {
        words += words.empty() ? "" : " ";
        for (const char c : choice) {
            words += c == '$' ? std::string("\\$") : std::string(1, c);
        }
    }
    return words;
}

// Gives the names as they are typed, short ones first, for example "-o" and then "--output".
std::vector<std::string> NamesOf(const OptionModel& option) {
    std::vector<std::string> names;
    for (const std::string& name : option.shortNames) {
        names.push_back("-" + name);
    }
    for (const std::string& name : option.longNames) {
        names.push_back("--" + name);
    }
    return names;
}

// Inside single quotes of the shell: a quote ends, is escaped, starts again.
std::string SingleQuoted(std::string_view text) {
    // The text "it's" becomes 'it'\''s', which the shell joins back into one word.
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The generated script has two functions: _ruvo_sig finds the subcommand and the word before the
// cursor, and _ruvo_sig_reply turns a kind, a word list and the current word into COMPREPLY.
std::string BashScript(const std::vector<CommandModel>& commands) {
    std::vector<std::string> names;
    for (const CommandModel& command : commands) {
        names.push_back(command.name);
    }
    // This fixed head takes the first word that does not start with "-" as the subcommand, and
    // offers the subcommand names until there is one. In the reply function, mapfile -t reads one
    // candidate a line, so a file name with blanks stays whole.
    std::string script =
        "# bash completion for ruvo-sig, made from its own option definitions\n"
        "_ruvo_sig_reply() {\n"
        "    local kind=$1 words=$2 cur=$3\n"
        "    case $kind in\n"
        "    files) mapfile -t COMPREPLY < <(compgen -f -- \"$cur\") ;;\n"
        "    folders) mapfile -t COMPREPLY < <(compgen -d -- \"$cur\") ;;\n"
        // Inserted quoted as a file name would be ("-o filenames"): "$EP_WIN" as \$EP_WIN.
        "    words) mapfile -t COMPREPLY < <(compgen -W \"$words\" -- \"$cur\") ;;\n"
        "    *) COMPREPLY=() ;;\n"
        "    esac\n"
        "}\n\n"
        "_ruvo_sig() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
        "    local command='' i\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        if [[ ${COMP_WORDS[i]} != -* ]]; then\n"
        "            command=${COMP_WORDS[i]}\n"
        "            break\n"
        "        fi\n"
        "    done\n"
        "    if [[ -z $command ]]; then\n"
        "        _ruvo_sig_reply words " +
        SingleQuoted(Joined(names) + " --help --version") +
        " \"$cur\"\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n";
    // These words must match the case labels in _ruvo_sig_reply. "none" is not a label there, so
    // it reaches the "*" branch, which empties the reply.
    const auto kindWord = [](ValueKind kind) {
        switch (kind) {
            case ValueKind::Files:
                return "files";
            case ValueKind::Folders:
                return "folders";
            case ValueKind::Choices:
                return "words";
            case ValueKind::None:
            case ValueKind::Other:
                break;
        }
        return "none";
    };
    for (const CommandModel& command : commands) {
        // Inside a subcommand's branch the previous word is looked at first: if it is an option
        // that takes a value, the current word is that value.
        script += "    " + command.name + ")\n        case $prev in\n";
        std::vector<std::string> all;
        for (const OptionModel& option : command.options) {
            const std::vector<std::string> names = NamesOf(option);
            all.insert(all.end(), names.begin(), names.end());
            // A flag gets no branch of its own, so the word after it is completed as an option or
            // argument. Its name is already in the list of all names by then.
            if (option.value == ValueKind::None) {
                continue;
            }
            // The names form one pattern, such as "-o|--output". The word list is quoted even when
            // empty, so that "$cur" remains the third argument of the reply function.
            script += "        " + Joined(names, "|") + ")\n            _ruvo_sig_reply " +
                      kindWord(option.value) + " " + SingleQuoted(ChoiceWords(option.choices)) +
                      " \"$cur\"\n            return ;;\n";
        }
        // When no option was waiting for a value, a word starting with "-" is completed from the
        // option names and any other word by the kind of the command's arguments.
        script +=
            "        esac\n        if [[ $cur == -* ]]; then\n            _ruvo_sig_reply words " +
            SingleQuoted(Joined(all)) +
            " \"$cur\"\n            return\n        fi\n        _ruvo_sig_reply " +
            kindWord(command.arguments) + " '' \"$cur\" ;;\n";
    }
    script += "    esac\n}\n\ncomplete -o filenames -F _ruvo_sig ruvo-sig\n";
    return script;
}

// A text inside a zsh _arguments option or _describe entry: brackets, colons
// and quotes would end it.
std::string ZshText(std::string_view text) {
    // Each such character becomes a blank instead of being escaped: "[default: 5]" turns into "
    // default  5 ". That also leaves no single quote for SingleQuoted to escape in a description.
    std::string out;
    for (const char c : text) {
        out += c == '[' || c == ']' || c == ':' || c == '\'' ? ' ' : c;
    }
    return out;
}

// Returns the ":message:action" tail of an _arguments entry. Without a tail zsh takes the option
// for one without a value, so Other needs ":value: ", whose blank action asks for a value but
// suggests none.
std::string ZshAction(const OptionModel& option) {
    switch (option.value) {
        case ValueKind::Files:
            return ":file:_files";
        case ValueKind::Folders:
            return ":folder:_files -/";
        case ValueKind::Choices:
            return ":value:(" + ChoiceWords(option.choices) + ")";
        case ValueKind::Other:
            return ":value: ";
        case ValueKind::None:
            break;
    }
    return "";
}

std::string ZshScript(const std::vector<CommandModel>& commands) {
    std::string script =
        "#compdef ruvo-sig\n"
        "# zsh completion for ruvo-sig, made from its own option definitions\n"
        "_ruvo_sig() {\n"
        "    local -a commands\n"
        "    commands=(\n";
    // _describe splits an entry at the colon between name and description, so the description must
    // not bring in an unescaped one.
    for (const CommandModel& command : commands) {
        script +=
            "        " + SingleQuoted(command.name + ":" + ZshText(command.description)) + "\n";
    }
    // In zsh words[1] is the program and words[2] the subcommand, hence the test for 2. Dropping
    // the program name and lowering CURRENT belong together: with the cursor on word 4, CURRENT
    // becomes 3 and _arguments sees the subcommand as the command being completed.
    script +=
        "    )\n"
        "    if (( CURRENT == 2 )); then\n"
        "        _describe 'command' commands\n"
        "        return\n"
        "    fi\n"
        "    local command=$words[2]\n"
        "    shift words\n"
        "    (( CURRENT-- ))\n"
        "    case $command in\n";
    for (const CommandModel& command : commands) {
        // With -s, _arguments accepts single-letter options stacked behind one dash. Each entry
        // below starts with a backslash and a line break, so the whole call stays one shell
        // command.
        script += "    " + command.name + ")\n        _arguments -s";
        for (const OptionModel& option : command.options) {
            const std::vector<std::string> names = NamesOf(option);
            const std::string described =
                "[" + ZshText(option.description) + "]" + ZshAction(option);
            // A single name makes one quoted entry, such as '--json[...]'. Several names make '(-o
            // --output)'{-o,--output}'[...]', where the braces stand outside the quotes so that
            // zsh expands them into one entry for each name.
            if (names.size() == 1) {
                script += " \\\n            " + SingleQuoted(names[0] + described);
            } else {
                // Names that exclude each other, then each with the same description.
                script += " \\\n            " + SingleQuoted("(" + Joined(names) + ")") + "{" +
                          Joined(names, ",") + "}" + SingleQuoted(described);
            }
        }
        // The leading "*" applies the entry to all remaining positional words. A command without
        // arguments gets no such entry.
        if (command.arguments == ValueKind::Files) {
            script += " \\\n            '*:file:_files'";
        } else if (command.arguments == ValueKind::Folders) {
            script += " \\\n            '*:folder:_files -/'";
        } else if (command.arguments == ValueKind::Other) {
            script += " \\\n            '*:value: '";
        }
        script += " ;;\n";
    }
    // An autoloaded completion file is run as the function's body on first use, so it has to call
    // the function it has just defined.
    script += "    esac\n}\n\n_ruvo_sig \"$@\"\n";
    return script;
}

// A fish single-quoted string.
std::string FishQuoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

// The -f in the head turns file names off for the whole program, so the lines below must ask for
// them with -F wherever a path is expected.
std::string FishScript(const std::vector<CommandModel>& commands) {
    std::string script =
        "# fish completion for ruvo-sig, made from its own option definitions\n"
        "complete -c ruvo-sig -f\n"
        "complete -c ruvo-sig -n __fish_use_subcommand -l help -d 'Print the help'\n"
        "complete -c ruvo-sig -n __fish_use_subcommand -l version -d 'Print the version'\n";
    for (const CommandModel& command : commands) {
        script += "complete -c ruvo-sig -n __fish_use_subcommand -a " + command.name + " -d " +
                  FishQuoted(command.description) + "\n";
    }
    for (const CommandModel& command : commands) {
        // Each line for this subcommand starts with the same condition, which limits it to command
        // lines where the subcommand has been typed. The condition holds a blank and so must be
        // quoted.
        const std::string when =
            "complete -c ruvo-sig -n " + FishQuoted("__fish_seen_subcommand_from " + command.name);
        for (const OptionModel& option : command.options) {
            std::string line = when;
            for (const std::string& name : option.shortNames) {
                line += " -s " + name;
            }
            for (const std::string& name : option.longNames) {
                line += " -l " + name;
            }
            // In fish -r demands a value and -x demands one while keeping file names out. Other
            // therefore gets -x: the value is awaited, with nothing suggested.
            switch (option.value) {
                case ValueKind::Files:
                    line += " -r -F";
                    break;
                case ValueKind::Folders:
                    line += " -x -a '(__fish_complete_directories)'";
                    break;
                case ValueKind::Choices:
                    line += " -x -a " + FishQuoted(ChoiceWords(option.choices));
                    break;
                case ValueKind::Other:
                    line += " -x";
                    break;
                case ValueKind::None:
                    break;
            }
            script += line + " -d " + FishQuoted(option.description) + "\n";
        }
        // The remaining kinds need no line, because file names are already off.
        if (command.arguments == ValueKind::Files) {
            script += when + " -F\n";
        } else if (command.arguments == ValueKind::Folders) {
            script += when + " -a '(__fish_complete_directories)'\n";
        }
    }
    return script;
}

}  // namespace

// The shell name is not checked: anything other than "zsh" or "fish" gets the bash script, so a
// caller should accept only the names in kCompletionShells.
std::string CompletionScript(CLI::App& app, std::string_view shell) {
    const std::vector<CommandModel> commands = Model(app);
    if (shell == "zsh") {
        return ZshScript(commands);
    }
    if (shell == "fish") {
        return FishScript(commands);
    }
    return BashScript(commands);
}
