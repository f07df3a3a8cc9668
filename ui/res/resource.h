/*
 * Keeps the resource names and their numbers in one list macro, which takes another macro and
 * applies it to each pair. Here the list expands into integer constants, and Resources.cpp expands
 * it again into the table that turns a template's object name into an id. An entry added to the
 * list therefore reaches both the code and the name lookup, and the two cannot drift apart. The
 * entries are not in strict numeric order, so look through the whole list before choosing a new
 * number.
 */
#pragma once

// Dialog templates, icons, control and command ids. Every control's object
// name in a template is the name of its id here. One id may carry several
// names where dialogs give the same control id different roles.
#define RUVO_RESOURCE_IDS(X)        \
    X(IDD_ORGANIZER, 100)           \
    X(IDR_MAINFRAME, 128)           \
    X(IDD_MAKE_SIGNATURE, 130)      \
    X(IDD_EXPORT, 131)              \
    X(IDD_VIEW_SIGNATURE, 134)      \
    X(IDD_SIGNATURE_CONVERTER, 135) \
    X(IDD_DIFF, 136)                \
    X(IDI_SORT_MARKER, 137)         \
    X(IDI_NO_SORT_MARKER, 138)      \
    X(IDD_SIGNATURE_INFO, 139)      \
    X(IDD_IMPORT, 140)              \
    X(IDD_CHECK_SIGNATURES, 141)    \
    X(IDD_SPLIT_GROUPS, 142)        \
    X(IDC_FIRST, 1003)              \
    X(IDC_SET_TO_FIRST, 1003)       \
    X(IDC_PREVIOUS, 1004)           \
    X(IDC_NEXT, 1005)               \
    X(IDC_LAST, 1006)               \
    X(IDC_FIND, 1007)               \
    X(IDC_LENGTH, 1007)             \
    X(IDC_MAKE, 1008)               \
    X(IDC_KILL, 1009)               \
    X(IDC_DATABASE_PATH, 1011)      \
    X(IDC_RECORD_LIST, 1013)        \
    X(IDC_DIFF_TABLE, 1013)         \
    X(IDC_PICK_DATABASE, 1014)      \
    X(IDC_COUNTER, 1015)            \
    X(IDC_EP_ONLY, 1016)            \
    X(IDC_FOLDER, 1017)             \
    X(IDC_START, 1018)              \
    X(IDC_SAVE, 1019)               \
    X(IDC_BROWSE_FOLDER, 1020)      \
    X(IDC_START_VA, 1021)           \
    X(IDC_START_OFFSET, 1022)       \
    X(IDC_LENGTH_HEX, 1023)         \
    X(IDC_LENGTH_DEC, 1024)         \
    X(IDC_TITLE, 1025)              \
    X(IDC_AUTO_LENGTH, 1026)        \
    X(IDC_RUN_MAKE, 1028)           \
    X(IDC_DUMP, 1029)               \
    X(IDC_EXPORT, 1034)             \
    X(IDC_BY_NAME, 1035)            \
    X(IDC_START_HEX, 1036)          \
    X(IDC_CONTAIN_HEX, 1037)        \
    X(IDC_FORMAT_ORVIK, 1039)       \
    X(IDC_FORMAT_BRISK, 1040)       \
    X(IDC_FORMAT_KV, 1042)          \
    X(IDC_FORMAT_DNL, 1045)         \
    X(IDC_ANCHOR, 1048)             \
    X(IDC_SHIFT, 1049)              \
    X(IDC_KV_STYLE, 1050)           \
    X(IDC_EDITOR, 1052)             \
    X(IDC_RESET, 1054)              \
    X(IDC_CONVERT, 1055)            \
    X(IDC_SOURCE_STYLE, 1058)       \
    X(IDC_DIFF, 1060)               \
    X(IDC_SET_TO_SECOND, 1063)      \
    X(IDC_RECALC, 1069)             \
    X(IDC_MERGED_TITLE, 1070)       \
    X(IDC_RECORD_NUMBER, 1071)      \
    X(IDC_RECORD_SPIN, 1072)        \
    X(IDC_GO, 1073)                 \
    X(IDC_IMPORT, 1074)             \
    X(IDC_FORMAT_FENWICK, 1075)     \
    X(IDC_SOURCE_PAGE, 1076)        \
    X(IDC_SOURCE_SITE, 1077)        \
    X(IDC_CROP, 1030)               \
    X(IDC_FIRST_TITLE, 1065)        \
    X(IDC_SECOND_TITLE, 1066)       \
    X(IDC_SET_HIGH_NIBBLE, 1078)    \
    X(IDC_SET_LOW_NIBBLE, 1079)     \
    X(IDC_UNSET, 1080)              \
    X(IDC_PROGRESS, 1090)           \
    X(IDC_STOP, 1091)               \
    X(IDC_FORMAT_YARA, 1092)        \
    X(IDC_EXPORT_FOLDER, 1093)      \
    X(IDC_CONVERT_REASON, 1094)     \
    X(IDC_SAMPLES_FOLDER, 1100)     \
    X(IDC_BROWSE_SAMPLES, 1101)     \
    X(IDC_CLEAN_FOLDER, 1102)       \
    X(IDC_BROWSE_CLEAN, 1103)       \
    X(IDC_CHECK_RUN, 1104)          \
    X(IDC_CHECK_PROGRESS, 1105)     \
    X(IDC_CHECK_TABLE, 1106)        \
    X(IDC_CHECK_SUMMARY, 1107)      \
    X(IDC_UNIDENTIFIED, 1108)       \
    X(IDC_SAVE_REPORT, 1109)        \
    X(IDC_SHORTEST, 1110)           \
    X(IDC_CLEAN_PLOT, 1111)         \
    X(IDC_GENERALIZE, 1112)         \
    X(IDC_SPLIT, 1113)              \
    X(IDC_SPLIT_GROUPS, 1114)       \
    X(IDC_SPLIT_SUMMARY, 1115)      \
    X(IDC_APPEND_ALL, 1116)         \
    X(IDC_SOURCE_YARA, 1117)        \
    X(ID_ENTRY_VIEW, 32771)         \
    X(ID_ENTRY_KILL, 32773)

// X(IDC_GO, 1073) becomes "inline constexpr int IDC_GO = 1073;". A name listed twice fails to
// compile as a redefinition, but a number used twice passes silently, as with IDC_FIND and
// IDC_LENGTH, both 1007. Names that share a number cannot both be case labels in one switch, and a
// control id alone does not tell which role is meant; the dialog it belongs to decides that.
#define RUVO_DEFINE_RESOURCE_ID(name, value) inline constexpr int name = value;
RUVO_RESOURCE_IDS(RUVO_DEFINE_RESOURCE_ID)
#undef RUVO_DEFINE_RESOURCE_ID

// The system-menu commands of the signature converter and the Check window.
inline constexpr int IDM_SIGNATURE_CONVERTER = 16;
// These two stand outside the list, so they are constants only and have no entry in the name
// table. Both are multiples of 16 because Win32 keeps the low four bits of a system-menu command
// for itself: 32 masked with 0xFFF0 is still 32, whereas 33 would also come out as 32.
inline constexpr int IDM_CHECK_SIGNATURES = 32;
