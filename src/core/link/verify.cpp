/*
 * Builds the two errors of a failed check after a write: BadContent when the data differs, Io when
 * the read-back itself failed.
 */
#include "link/verify.h"

#include "i18n/language.h"

namespace tavrik {

std::string VerifyDetails(const std::vector<Difference>& differences, const DiffWords& words) {
    std::string text;
    // Five differences give three descriptions joined by "; ", while VerifyError still reports 5
    // in all; an empty list gives an empty text.
    for (size_t i = 0; i < differences.size() && i < kVerifyNamed; ++i) {
        if (!text.empty()) {
            text += "; ";
        }
        text += DescribeDifference(differences[i], words);
    }
    return text;
}

Error VerifyError(const std::vector<Difference>& differences, const DiffWords& words) {
    return Error(ErrorCode::BadContent, "IDS_ERR_LINK_VERIFY",
                 "verification failed: the radio does not hold what was written (written -> "
                 "read back): %1 (%2 in all)",
                 {VerifyDetails(differences, words), std::to_string(differences.size())});
}

Error VerifyReadError(const Error& reason) {
    // The code is Io whatever reason.code was, so the original cause survives only as text in %1.
    return Error(ErrorCode::Io, "IDS_ERR_LINK_VERIFYREAD",
                 "verification failed: the write went through, but reading the radio back "
                 "failed: %1",
                 {ErrorText(reason)});
}

}  // namespace tavrik
