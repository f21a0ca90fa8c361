#pragma once
// The open-files limit of the process. Every connection of the loopback server holds a
// descriptor; the common soft limit of 1,024 is reached by a thousand idle or slow clients,
// after which nobody gets in. The hard limit is what the system allows this process.

namespace dienst {

// Raises the soft limit of open files to the hard one. A failure leaves the limit as it was.
void hebe_dateigrenze();

}  // namespace dienst
