// The Phone tab: the dialer, the call log and the selected call's details;
// on a narrow window one page at a time.
import { useState } from 'react';
import { palette } from '../../../lib/kit';
import { useWindowWidth } from '../../../lib/page/window-width';
import { NO_CALLS, useCallSelection } from '../hooks/use-call-selection';
import { usePhone } from '../hooks/use-phone';
import { useTenantEvent } from '../hooks/use-tenant-event';
import { MOBILE_WIDTH } from '../hooks/comms-tabs';
import { CallDetails } from './call-details';
import { CallLog } from './call-log';
import { Dialer } from './dialer';

type MobilePage = 'dialer' | 'log' | 'detail';

export interface PhoneViewProps {
  /** Handed off by another view; empty when none. */
  readonly number: string;
  readonly callId: string;
}

export function PhoneView({ number, callId }: PhoneViewProps) {
  const mobile = useWindowWidth() < MOBILE_WIDTH;
  const log = useCallSelection(callId);
  // A handed-off call opens on its detail page until the user moves.
  const [chosenPage, setPage] = useState<MobilePage | null>(null);
  const page = chosenPage ?? (log.handedOffShown ? 'detail' : 'dialer');
  const phone = usePhone(number, log.reload);
  useTenantEvent('call_logged', log.reload);

  const empty = log.failure ?? (mobile ? 'No calls yet.' : NO_CALLS);

  if (mobile) {
    const tab = (id: MobilePage, label: string, marked: boolean) => (
      <button
        type="button"
        role="tab"
        aria-selected={marked}
        onClick={() => setPage(id)}
        className="flex-1 py-2 text-sm"
        style={{
          color: marked ? palette.heading : palette.muted,
          borderBottom: marked ? `2px solid ${palette.accent}` : 'none',
        }}
      >
        {label}
      </button>
    );
    return (
      <div className="flex h-full flex-col">
        <div role="tablist" aria-label="Phone pages" className="flex">
          {tab('dialer', 'Dialer', page === 'dialer')}
          {tab('log', 'Recent', page !== 'dialer')}
        </div>
        <div className="flex-1 overflow-y-auto p-4">
          {page === 'dialer' ? <Dialer phone={phone} /> : null}
          {page === 'log' ? (
            <CallLog
              compact
              calls={log.calls}
              selectedId={log.selected?.id ?? null}
              empty={empty}
              onSelect={(call) => {
                log.select(call);
                setPage('detail');
              }}
            />
          ) : null}
          {page === 'detail' && log.selected ? (
            <div className="flex flex-col gap-3">
              <button
                type="button"
                onClick={() => setPage('log')}
                className="self-start text-sm"
                style={{ color: palette.secondary }}
              >
                ← Back
              </button>
              <CallDetails call={log.selected} />
            </div>
          ) : null}
        </div>
      </div>
    );
  }

  return (
    <div className="flex h-full min-h-0">
      <div className="flex w-72 shrink-0 flex-col p-6" style={{ borderRight: `1px solid ${palette.border}` }}>
        <Dialer phone={phone} />
      </div>
      <section
        aria-label="Call Log"
        className="flex w-80 shrink-0 flex-col"
        style={{ borderRight: `1px solid ${palette.border}` }}
      >
        <h2 className="px-3 py-3 text-sm font-semibold" style={{ color: palette.heading }}>
          Call Log
        </h2>
        <div className="flex-1 overflow-y-auto">
          <CallLog calls={log.calls} selectedId={log.selected?.id ?? null} empty={empty} onSelect={log.select} />
        </div>
      </section>
      <div className="min-w-0 flex-1 overflow-y-auto p-6">
        {log.selected ? (
          <CallDetails call={log.selected} />
        ) : (
          <p className="text-sm" style={{ color: palette.muted }}>
            Select a call to view details
          </p>
        )}
      </div>
    </div>
  );
}
