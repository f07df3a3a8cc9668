#pragma once

#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"

// The words of the message boxes, as the tool has always put them (their
// typos included: users know them by these words). The GUI tests pin each
// one, those that only rare failures bring up in BoxTextsTest; change one
// only on purpose, and its test with it. The windows' captions stand in
// their templates (res/*.ui), and the lists' column headers in their column
// tables (RecordColumns, SignatureDiff's kDiffColumnNames), which the tests
// pin too.

inline constexpr BoxText kNoSamples{"Choose a folder of samples the records should identify.",
                                    "No samples !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kCannotWriteThere{"Can't write there, pick another file or folder ...",
                                           "Not saved !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kNoEntrySelected{"Nothing to do ...", "No entry selected !",
                                          MB_ICONERROR | MB_OK};
inline constexpr BoxText kConfirmMerge{"Selection will be replaced with merge.\n\nAgree ?",
                                       "Last chance !", MB_ICONQUESTION | MB_YESNO};
inline constexpr BoxText kImportOutOfMemory{"Not enough memory to import ...\nNothing was added.",
                                            "Not imported !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kEmptyLength{"Gimme a length, plz ...", "Empty length !",
                                      MB_ICONERROR | MB_OK};
inline constexpr BoxText kEmptyPath{"Gimme a path, plz ...", "Empty path !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kNothingToSplit{"No file of the folder could be sampled at that start ...",
                                         "Nothing to split !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kNothingToCut{"Make a signature first, then cut it ...",
                                       "Nothing to cut !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kEmptyCleanPath{"Gimme a folder of clean files, plz ...",
                                         "Empty clean path !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kDuplicateEntry{"Signature already recorded ...", "Duplicate entry !",
                                         MB_ICONERROR | MB_OK};
inline constexpr BoxText kEmptySignature{"Nothing to do ...", "Empty signature !",
                                         MB_ICONERROR | MB_OK};
inline constexpr BoxText kEmptyTitle{"Gimme a title, plz ...", "Empty title !",
                                     MB_ICONERROR | MB_OK};
inline constexpr BoxText kOnlyWildcards{
    "Only wildcards, it would match anything ...\nChoose another start, or samples of one family.",
    "Useless signature !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kNoSource{"Select source first ...", "Nothing to do !",
                                   MB_ICONERROR | MB_OK};
inline constexpr BoxText kNoEntriesSelected{"Nothing to do ...", "No entries selected !",
                                            MB_ICONERROR | MB_OK};
inline constexpr BoxText kNotTwoEntries{
    "Exactly TWO entries should be selected for this operation.\n\nTip: Use 'Ctrl' or 'Shift' key.",
    "Invalid entries count !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kOutOfMemory{"Not enough memory ...", "Error !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kSaveBeforeClosing{"Save changes to the database before closing?",
                                            "Last chance !", MB_ICONQUESTION | MB_YESNOCANCEL};
inline constexpr BoxText kRecordCopied{"Record copied to clipboard.", "Copy to Clipboard",
                                       MB_ICONINFORMATION};

// Boxes whose words are made for the case: `text` is the fixed part, which the
// caller puts together with the rest as its comment says.
// The folder's path, then this.
inline constexpr BoxText kNoCleanFiles{" holds no file to compare with ...", "No clean files !",
                                       MB_ICONERROR | MB_OK};
// UnreadCleanText, capitalised, then this.
inline constexpr BoxText kNotCut{" ...", "Not cut !", MB_ICONERROR | MB_OK};
// The file's name alone.
inline constexpr BoxText kNotPe{"", "Is NOT PE !", MB_ICONERROR | MB_OK};
// The file's name, then this.
inline constexpr BoxText kNotInFile{" holds nothing at that virtual address and is left out ...",
                                    "Not in the file !", MB_ICONERROR | MB_OK};
inline constexpr BoxText kChangedWhileRead{
    " changed while it was read and is left out, make again once nothing writes to it ...",
    "Read error !", MB_ICONERROR | MB_OK};
// Chosen by errno when a save fails.
inline constexpr BoxText kSaveOutOfMemory{"Not enough memory to save, the file is as it was ...",
                                          "Not saved !", MB_ICONERROR | MB_OK};
// Around the database's path: "Not enough memory to read [" PATH this.
inline constexpr BoxText kLoadOutOfMemory{"].\nNothing was added, the list is as it was.",
                                          "Not loaded !", MB_ICONERROR | MB_OK};
inline constexpr char kLoadOutOfMemoryBefore[] = "Not enough memory to read [";
// Around the reject list's name: "Some incomplet records was rejected.\nSee [" NAME this.
inline constexpr BoxText kSomeRejected{"] file for more detailes.", "Fetch Info", MB_ICONERROR};
inline constexpr char kSomeRejectedBefore[] = "Some incomplet records was rejected.\nSee [";
// The count, then this.
inline constexpr BoxText kSomeNotImported{
    " record(s) not imported: a title or signature longer than a record holds, or holding a NUL "
    "byte.",
    "Import Info", MB_ICONERROR | MB_OK};
// Where a YARA rules file stops being read and why, then this.
inline constexpr BoxText kYaraNotImported{"\nNothing was added.", "Not imported !",
                                          MB_ICONERROR | MB_OK};
// YaraImportSummary, then the refused rules, each with its line and reason.
inline constexpr BoxText kYaraImported{"", "Import Info", MB_ICONINFORMATION | MB_OK};
// ExportFailureText's words.
inline constexpr BoxText kNotExported{"", "Not exported !", MB_ICONERROR | MB_OK};
// "Do you confirm deletion of N selected item(s) ?"
inline constexpr BoxText kConfirmKill{"Do you confirm deletion of %d selected item(s) ?",
                                      "Last chance !", MB_ICONQUESTION | MB_YESNO};
// The reason the model given was refused.
inline constexpr BoxText kCodeModelRefused{"", "Code model refused !", MB_OK | MB_ICONWARNING};
