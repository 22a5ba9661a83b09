#include "link/verify.h"

namespace tavrik {

std::string VerifyDetails(const std::vector<Difference>& differences, const DiffWords& words) {
    std::string text;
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

}  // namespace tavrik
