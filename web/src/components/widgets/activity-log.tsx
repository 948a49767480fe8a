// What a watching companion noticed (on the desktop), then the recent task events.
import { useEffect, useRef, useState } from 'react';
import { Card } from '../ui/card';
import { tokens } from '../../lib/kit';
import { usePlatformWords } from '../../lib/page/host-platform';
import { useFollowingAlong, type FollowingAlong } from '../../lib/widgets/following-along';
import { useActivityEvents } from '../../lib/widgets/system-feeds';
import {
  ACTIVITY_FIRST_ROWS,
  activityName,
  activityRowsFitting,
  clockTime,
  noteTime,
  shortDetail,
} from '../../lib/widgets/system-rules';
import { EmptyLine, fill } from './widget-kit';
import { useWidgetClock } from './widget-pieces';

const FIT_AFTER_MS = 500;

function nameColour(eventType: string): string {
  if (eventType.includes('error')) return tokens.red;
  if (eventType.includes('complete')) return tokens.green;
  return tokens.warm;
}

export function ActivityLogWidget() {
  const clock = useWidgetClock();
  const following = useFollowingAlong(clock);
  const events = useActivityEvents();
  const list = useRef<HTMLUListElement>(null);
  const [shown, setShown] = useState(ACTIVITY_FIRST_ROWS);

  useEffect(() => {
    const fit = () => {
      const top = list.current?.getBoundingClientRect().top ?? 0;
      setShown(activityRowsFitting(window.innerHeight, top));
    };
    const timer = clock.setTimeout(fit, FIT_AFTER_MS);
    window.addEventListener('resize', fit);
    return () => {
      clock.clearTimeout(timer);
      window.removeEventListener('resize', fit);
    };
  }, [clock]);

  return (
    <Card title="Activity Log" accent={tokens.warm} style={fill}>
      {following && <FollowingBlock state={following} />}
      {events.length === 0 ? (
        <EmptyLine>No recent events</EmptyLine>
      ) : (
        <ul ref={list} className="flex flex-col px-4 pb-3 font-mono text-[10px]">
          {events.slice(0, shown).map((event) => (
            <li key={event.id} data-event-row className="flex h-[18px] items-center gap-2 whitespace-nowrap">
              <span style={{ color: tokens.muted }}>{clockTime(event.timestamp)}</span>
              <span style={{ color: nameColour(event.event_type) }}>{activityName(event)}</span>
              <span className="truncate" style={{ color: tokens.body }}>
                {shortDetail(event.detail)}
              </span>
            </li>
          ))}
        </ul>
      )}
    </Card>
  );
}

function FollowingBlock({ state }: { readonly state: FollowingAlong }) {
  const words = usePlatformWords();
  if (!state.active && state.notes.length === 0) return null;
  return (
    <section data-following-along className="mx-4 mb-2 rounded p-2 text-[11px]" style={{ background: tokens.surface }}>
      <p style={{ color: tokens.heading }}>
        {state.active ? `${state.actor ?? 'A companion'} is following along` : 'Last session'}
        <span style={{ color: tokens.muted }}>
          {' · on '}
          {words.thisMachine}
          {' only'}
        </span>
      </p>
      {state.notes.length === 0 ? (
        <p style={{ color: tokens.muted }}>Nothing noticed yet.</p>
      ) : (
        <ul className="mt-1 flex flex-col gap-0.5">
          {state.notes.map((note, i) => (
            <li key={`${note.at_ms}-${i}`} className="flex gap-2">
              <span className="font-mono" style={{ color: tokens.muted }}>
                {noteTime(note.at_ms)}
              </span>
              <span style={{ color: tokens.body }}>{note.app || 'an app it could not name'}</span>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
