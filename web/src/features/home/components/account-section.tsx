// Who is signed in is on the shell's strip, with signing out; this keeps the
// e-mail and the user's data.
import { palette } from '../../../lib/kit';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { YourDataBlock } from './your-data-block';

export function AccountSection() {
  const user = useCurrentUser();
  return (
    <>
      {user?.email && <p style={{ color: palette.muted }}>{user.email}</p>}
      <YourDataBlock />
    </>
  );
}
