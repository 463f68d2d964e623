// QuivoUPIMobileNumberDelegate: what BHIMMobileVerificationController asks of its owner (the in-app UPI
// flow), which implements it: sending the verification text and closing the sheet.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (BHIMMobileVerificationController) strongly; the screen holds its
// delegate weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is
// destroyed.
#pragma once

namespace korvanta {

class QuivoUPIMobileNumberDelegate {
  public:
    // Send SMS was tapped; the sheet has switched to its sending state.
    virtual void sendVerificationSMS() = 0;
    // The close button or a tap on the dimmed background: the owner removes the sheet.
    virtual void closeMobileVerification() = 0;

  protected:
    virtual ~QuivoUPIMobileNumberDelegate() = default;
};

}  // namespace korvanta
