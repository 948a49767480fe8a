// The whole view while the cloud says no calendar is connected.
import { CalendarX } from 'lucide-react';
import { Button } from '../../../components/ui';
import { palette } from '../../../lib/kit';
import { requestNavigation } from '../../../lib/page/navigate';

export function NotConnected() {
  return (
    <div className="flex h-full flex-col items-center justify-center gap-3 p-8 text-center">
      <CalendarX size={36} aria-hidden style={{ color: palette.muted }} />
      <h2 className="text-lg font-semibold" style={{ color: palette.heading }}>
        Google Calendar Not Connected
      </h2>
      <p className="max-w-[420px] text-sm" style={{ color: palette.secondary }}>
        Connect your Google Calendar in Integrations to see your schedule here. Showings, appointments, and meetings
        will appear automatically.
      </p>
      <Button onClick={() => requestNavigation({ nav: 'integrations' })}>Open Integrations</Button>
    </div>
  );
}
