/*
 * Takes the typed text of a new record through building, refusal checks and insertion into the
 * session's store. AppendNewRecord builds and judges the record, then hands its ownership to
 * AddNewRecord; both return false after showing a box, so the calling dialog can stay open.
 */
#include "dialogs/RecordAppend.h"

#include <QDialog>

#include "authoring/AppendedRecord.h"
#include "platform/Dialog.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"
#include "res/BoxTexts.h"

bool AddNewRecord(StoreSession& session, std::unique_ptr<SignatureRecord> record,
                  CDialog& boxOwner) {
    if (!session.Add(std::move(record))) {
        MessageBox(boxOwner.Window(), kDuplicateEntry);
        return false;
    }
    return true;
}

bool AppendNewRecord(StoreSession& session, const NewRecordText& text, CDialog& from) {
    std::unique_ptr<SignatureRecord> record =
        MakeAppendedRecord(text.signature, text.title, text.anchor, text.shift, text.epOnly,
                           session.NewRecordNumber());
    // The record is built before it is judged, since the check takes the finished record as well
    // as the raw text. On a refusal the unique_ptr frees it and Add is not reached.
    switch (AppendRefusalOf(text.signature, text.title, *record)) {
        case AppendRefusal::EmptySignature:
            MessageBox(from.Window(), kEmptySignature);
            return false;
        case AppendRefusal::EmptyTitle:
            MessageBox(from.Window(), kEmptyTitle);
            return false;
        case AppendRefusal::OnlyWildcards:
            MessageBox(from.Window(), kOnlyWildcards);
            return false;
        case AppendRefusal::None:
            break;
    }
    return AddNewRecord(session, std::move(record), from);
}
