import { useChatStore } from '../../../stores/chat-store';
import { streamStatusText } from '../hooks/stream-status';

/** The state of the window's tenant-stream connection, which the page opens. */
export function LiveUpdatesSection() {
  const status = useChatStore((state) => state.wsStatus);
  return (
    <p role="status" aria-label="Tenant stream" data-stream-status={status}>
      <span className="status-dot" data-state={status} aria-hidden="true" />
      {streamStatusText[status]}
    </p>
  );
}
