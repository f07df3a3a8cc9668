#include "store/DatabaseFormat.h"

void AppendRecordBlock(std::string& out, const SignatureRecord& record) {
    out.append(record.Title()).append("\r\n");
    out.append("signature = ").append(record.Signature()).append("\r\n");
    out.append(record.epOnly ? "ep_only = true\r\n" : "ep_only = false\r\n");
    if (!record.Comment().empty()) {
        out.append("#comment: ").append(record.Comment()).append("\r\n");
    }
    out.append("\r\n");
}
