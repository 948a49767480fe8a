import { useEffect, useState } from 'react';
import type { UpdateInfo } from '../update-info';
import { listenForUpdatePreview } from './preview';
import { startUpdateWatch } from './update-watcher';

export interface UpdatePromptState {
  readonly info: UpdateInfo | null;
  readonly open: boolean;
  readonly setOpen: (open: boolean) => void;
}

/**
 * The update dialog's two states, with the update watch running from the
 * first render of the component that uses it until it goes away.
 */
export function useUpdatePrompt(): UpdatePromptState {
  const [info, setInfo] = useState<UpdateInfo | null>(null);
  const [open, setOpen] = useState(false);

  useEffect(() => {
    const showNow = (next: UpdateInfo) => {
      setInfo(next);
      setOpen(true);
    };
    const stopWatch = startUpdateWatch({
      onLaunch: showNow,
      onBackground: (next) => {
        setInfo(next);
        setOpen(false);
      },
    });
    const stopPreview = listenForUpdatePreview(showNow);
    return () => {
      stopWatch();
      stopPreview();
    };
  }, []);

  return { info, open, setOpen };
}
