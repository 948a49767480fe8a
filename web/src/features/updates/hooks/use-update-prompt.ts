import { useCallback, useEffect, useState } from 'react';
import { pageSessionStorage, UPDATE_DECLINED_KEY, type KeyValueStorage } from '../../../lib/page/page-storage';
import type { UpdateInfo } from '../update-info';
import { listenForUpdatePreview } from './preview';
import { startUpdateWatch } from './update-watcher';

export interface UpdatePromptState {
  readonly info: UpdateInfo | null;
  readonly open: boolean;
  readonly setOpen: (open: boolean) => void;
}

/**
 * Whether a found release opens its dialog: not when the user already put
 * this version off since the program started (a reload of the page included);
 * its pill still shows.
 */
export function opensDialog(info: UpdateInfo, storage: KeyValueStorage = pageSessionStorage): boolean {
  return info.kind !== 'available' || storage.get(UPDATE_DECLINED_KEY) !== info.version;
}

/**
 * The update dialog's two states, with the update watch running from the
 * first render of the component that uses it until it goes away.
 */
export function useUpdatePrompt(storage: KeyValueStorage = pageSessionStorage): UpdatePromptState {
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [open, setOpenState] = useState(false);

  useEffect(() => {
    const showNow = (next: UpdateInfo) => {
      setInfo(next);
      setOpenState(opensDialog(next, storage));
    };
    const stopWatch = startUpdateWatch({
      onLaunch: showNow,
      onBackground: (next) => {
        setInfo(next);
        setOpenState(false);
      },
    });
    const stopPreview = listenForUpdatePreview((next) => {
      setInfo(next);
      setOpenState(true);
    });
    return () => {
      stopWatch();
      stopPreview();
    };
  }, [storage]);

  const setOpen = useCallback(
    (next: boolean) => {
      // Closing an offered release without installing it puts that version off.
      if (!next && info?.kind === 'available') storage.set(UPDATE_DECLINED_KEY, info.version);
      setOpenState(next);
    },
    [info, storage],
  );

  return { info, open, setOpen };
}
