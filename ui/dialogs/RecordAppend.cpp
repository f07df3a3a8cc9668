#include "dialogs/RecordAppend.h"

#include <QDialog>

#include "authoring/AppendedRecord.h"
#include "platform/Dialog.h"
#include "platform/Win32Api.h"
#include "platform/Win32Constants.h"

bool AddNewRecord(StoreSession& session, std::unique_ptr<SignatureRecord> record,
                  CDialog& boxOwner) {
    if (!session.Add(std::move(record))) {
        MessageBox(boxOwner.Window(), "Signature already recorded ...", "Duplicate entry !",
                   MB_ICONERROR | MB_OK);
        return false;
    }
    return true;
}

bool AppendNewRecord(StoreSession& session, const NewRecordText& text, CDialog& from) {
    std::unique_ptr<SignatureRecord> record =
        MakeAppendedRecord(text.signature, text.title, text.anchor, text.shift, text.epOnly,
                           session.NewRecordNumber());
    switch (AppendRefusalOf(text.signature, text.title, *record)) {
        case AppendRefusal::EmptySignature:
            MessageBox(from.Window(), "Nothing to do ...", "Empty signature !",
                       MB_ICONERROR | MB_OK);
            return false;
        case AppendRefusal::EmptyTitle:
            MessageBox(from.Window(), "Gimme a title, plz ...", "Empty title !",
                       MB_ICONERROR | MB_OK);
            return false;
        case AppendRefusal::OnlyWildcards:
            MessageBox(from.Window(),
                       "Only wildcards, it would match anything ...\nChoose another start, or "
                       "samples of one family.",
                       "Useless signature !", MB_ICONERROR | MB_OK);
            return false;
        case AppendRefusal::None:
            break;
    }
    return AddNewRecord(session, std::move(record), from);
}
