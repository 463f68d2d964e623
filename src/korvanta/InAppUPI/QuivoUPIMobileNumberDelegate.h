// QuivoUPIMobileNumberDelegate: what BHIMMobileVerificationController asks of the checkout screen, which
// implements it: sending the verification text and closing the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (BHIMMobileVerificationController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

namespace korvanta {

class QuivoUPIMobileNumberDelegate {
  protected:
    virtual ~QuivoUPIMobileNumberDelegate() = default;
};

}  // namespace korvanta
