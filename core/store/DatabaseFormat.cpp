#include "store/DatabaseFormat.h"

namespace {

void AppendBlock(std::string& out, const SignatureRecord& record, bool withEpOnly) {
    out.append(record.Title()).append("\r\n");
    out.append("signature = ").append(record.Signature()).append("\r\n");
    if (withEpOnly) {
        out.append(record.epOnly ? "ep_only = true\r\n" : "ep_only = false\r\n");
    }
    if (!record.Comment().empty()) {
        out.append("#comment: ").append(record.Comment()).append("\r\n");
    }
    out.append("\r\n");
}

}  // namespace

void AppendRecordBlock(std::string& out, const SignatureRecord& record) {
    AppendBlock(out, record, true);
}

void AppendRejectBlock(std::string& out, const SignatureRecord& record) {
    AppendBlock(out, record, false);
}
