// UPIDeviceBindingDelegate: how UPIDeviceBindingManager reports the outcome of a verification text to
// the in-app UPI flow, which implements it.
//
// Threading: main queue only; each report comes on its own turn of the main queue, after sendSMS()
// has returned. Ownership: the manager holds its delegate weakly and reports nothing once it is gone.
#pragma once

namespace korvanta {

class UPIDeviceBindingDelegate {
  public:
    // The text went out (the composer said so, or the "sms:" link was handed to the system).
    virtual void verificationSMSSent() = 0;
    virtual void verificationSMSCancelled() = 0;
    // The composer failed, or there was nothing that could be sent.
    virtual void verificationSMSFailed() = 0;

  protected:
    virtual ~UPIDeviceBindingDelegate() = default;
};

}  // namespace korvanta
