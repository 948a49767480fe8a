import { streamStatusText, useTenantStreamStatus } from '../hooks/use-tenant-stream-status';

export function LiveUpdatesSection() {
  const status = useTenantStreamStatus();
  return (
    <p role="status" aria-label="Tenant stream" data-stream-status={status}>
      <span className="status-dot" data-state={status} aria-hidden="true" />
      {streamStatusText[status]}
    </p>
  );
}
