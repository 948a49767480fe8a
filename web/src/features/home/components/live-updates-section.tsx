import { palette } from '../../../lib/kit';
import { useChatStore } from '../../../stores/chat-store';
import { streamStatusText } from '../hooks/stream-status';

/** The state of the window's tenant-stream connection, which the page opens. */
export function LiveUpdatesSection() {
  const status = useChatStore((state) => state.wsStatus);
  return (
    <p role="status" aria-label="Tenant stream" data-stream-status={status} className="flex items-center gap-2">
      <span
        className="inline-block size-2 rounded-full"
        style={{ background: status === 'connected' ? palette.live : palette.amber }}
        aria-hidden="true"
      />
      {streamStatusText[status]}
    </p>
  );
}
