// The SMS tab: the threads beside the open conversation or the composer; on a
// narrow window one of them at a time.
import { palette } from '../../../lib/kit';
import { useWindowWidth } from '../../../lib/page/window-width';
import { MOBILE_WIDTH } from '../hooks/comms-tabs';
import { useSms } from '../hooks/use-sms';
import { SmsComposer } from './sms-composer';
import { SmsThreadList } from './sms-thread-list';
import { SmsThreadView } from './sms-thread-view';

export interface SmsViewProps {
  /** Handed off by another view; empty when none. */
  readonly number: string;
  readonly name: string;
}

export function SmsView({ number, name }: SmsViewProps) {
  const mobile = useWindowWidth() < MOBILE_WIDTH;
  const sms = useSms(number, name);
  let main = null;
  if (sms.composing) main = <SmsComposer sms={sms} mobile={mobile} />;
  else if (sms.open) main = <SmsThreadView sms={sms} thread={sms.open} mobile={mobile} />;

  if (mobile) return <div className="h-full">{main ?? <SmsThreadList sms={sms} />}</div>;
  return (
    <div className="flex h-full min-h-0">
      <div className="w-80 shrink-0" style={{ borderRight: `1px solid ${palette.border}` }}>
        <SmsThreadList sms={sms} />
      </div>
      <div className="min-w-0 flex-1">
        {main ?? (
          <p className="p-6 text-sm" style={{ color: palette.muted }}>
            Select a conversation
          </p>
        )}
      </div>
    </div>
  );
}
