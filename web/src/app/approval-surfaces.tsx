// Where approvals and notifications show over the main window: the toasts,
// and for personal workspaces the card stack under the voice pill. This
// machine's consent cards are drawn in both by the machine views.
import { ApprovalStack } from '../features/approvals/components/approval-stack';
import { ToastHost } from '../features/approvals/components/toast-host';
import { useIsBusiness } from '../lib/cloud/use-is-business';
import { machineConsent } from '../features/machine/components/consent-card';
import type { Clock } from '../lib/clock';

export function ApprovalSurfaces({ clock }: { readonly clock?: Clock } = {}) {
  const business = useIsBusiness();
  return (
    <>
      <ToastHost consent={machineConsent} clock={clock} />
      {!business && <ApprovalStack consent={machineConsent} clock={clock} />}
    </>
  );
}
