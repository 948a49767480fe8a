// One event type of the tenant stream, on a connection of the component's own
// that lives while it is shown.
import { useEffect, useEffectEvent } from 'react';
import { useCommsDeps } from './comms-deps';

export function useTenantEvent(type: string, onEvent: (event: MessageEvent) => void): void {
  const { openEvents } = useCommsDeps();
  const fire = useEffectEvent(onEvent);
  useEffect(() => {
    const stream = openEvents({ [type]: (event) => fire(event) });
    return () => stream.close();
  }, [openEvents, type]);
}
