// The organization's telephone channels: calls, SMS, and the benches that try
// the agents answering them.
import { useEffect, useState, type ReactNode } from 'react';
import { useReportFocus } from '../../../lib/cloud/report-focus';
import { palette } from '../../../lib/kit';
import { useWindowWidth } from '../../../lib/page/window-width';
import { clearHandOff, commsFocusPath, readHandOff, tabsFor, type CommsTab } from '../hooks/comms-tabs';
import { useCommsDeps } from '../hooks/comms-deps';
import { PhoneView } from './phone-view';
import { SmsView } from './sms-view';
import { PhoneTestBench, SmsTestBench } from './test-benches';

export function CommunicationsView() {
  const { session } = useCommsDeps();
  // Read once as the view opens; the keys are deleted after the first paint.
  const [handOff] = useState(() => readHandOff(session));
  const [tab, setTab] = useState<string>(handOff.tab);
  const tabs = tabsFor(useWindowWidth());
  useEffect(() => {
    if (handOff.stored) clearHandOff(session);
  }, [handOff, session]);
  useReportFocus(commsFocusPath(tab));

  const offered = tabs.some((entry) => entry.id === tab);
  const content: Record<CommsTab, () => ReactNode> = {
    phone: () => <PhoneView number={handOff.number} callId={handOff.callId} />,
    sms: () => <SmsView number={handOff.number} name={handOff.name} />,
    'phone-test': () => <PhoneTestBench />,
    'sms-test': () => <SmsTestBench />,
  };

  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex flex-col gap-3 px-6 pt-5" style={{ borderBottom: `1px solid ${palette.border}` }}>
        <h1 className="text-xl font-semibold" style={{ color: palette.heading }}>
          Communications
        </h1>
        <div role="tablist" aria-label="Communications" className="flex gap-4">
          {tabs.map((entry) => {
            const selected = entry.id === tab;
            return (
              <button
                key={entry.id}
                type="button"
                role="tab"
                aria-selected={selected}
                onClick={() => setTab(entry.id)}
                className="pb-2 text-sm"
                style={{
                  color: selected ? palette.heading : palette.muted,
                  borderBottom: `2px solid ${selected ? palette.accent : 'transparent'}`,
                }}
              >
                {entry.label}
              </button>
            );
          })}
        </div>
      </header>
      <div role="tabpanel" className="min-h-0 flex-1">
        {offered ? content[tab as CommsTab]() : null}
      </div>
    </div>
  );
}
