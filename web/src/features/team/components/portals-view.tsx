// The view behind the "portals" navigation id: the team for a business
// workspace, the portals preview for a personal one.
import { useState } from 'react';
import { decodeClaims } from '../../../lib/cloud/session-token';
import { useAuthStore } from '../../../stores/auth-store';
import { PortalsPreview } from './portals-preview';
import { TeamView } from './team-view';

export function PortalsView() {
  // Read as the view is shown.
  const [tenantType] = useState(() => decodeClaims(useAuthStore.getState().jwt)?.tenant_type);
  return tenantType === 'business' ? <TeamView /> : <PortalsPreview />;
}
