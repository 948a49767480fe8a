import { useParams } from 'react-router';
import { InterimPage, Muted } from '../../../components/interim-page';

/** A detached panel window's page; a placeholder until detached panels are built. */
export function DetachedShell() {
  const { panelType } = useParams();
  return (
    <InterimPage>
      <Muted>The detached {panelType} panel is not available in this build yet.</Muted>
    </InterimPage>
  );
}
