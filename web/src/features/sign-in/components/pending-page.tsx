import { Link } from 'react-router';
import { InterimPage, Muted } from '../../../components/interim-page';
import { palette } from '../../../lib/kit';

/** Stands in for the sign-in pages that are not built yet (second factor, password reset). */
export function PendingSignInPage({ title }: { readonly title: string }) {
  return (
    <InterimPage title={title}>
      <Muted>This page is not available in this build yet.</Muted>
      <Link to="/login" className="hover:underline" style={{ color: palette.ember }}>
        Back to sign-in
      </Link>
    </InterimPage>
  );
}
