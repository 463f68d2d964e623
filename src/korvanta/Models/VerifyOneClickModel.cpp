// VerifyOneClickModel: the module-wide one-click record.
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

std::optional<VerifyOneClickModel> oneClickCustomer;

}  // namespace korvanta
