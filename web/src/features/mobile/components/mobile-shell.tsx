import { useParams } from 'react-router';
import { InterimPage, Muted } from '../../../components/interim-page';

/** The narrow-window shell of a business workspace; a placeholder until it is built. */
export function MobileShell() {
  const { slug } = useParams();
  return (
    <InterimPage title="Olvy OS">
      <Muted>The compact view of the workspace {slug} is not available in this build yet.</Muted>
    </InterimPage>
  );
}
