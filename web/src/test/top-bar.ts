// The signed-in page's top bar as tests use it: who is signed in, and logging out.
import { screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';

/** Waits for the bar, then reads the name at the top of the profile menu and closes the menu. */
export async function signedInName(): Promise<string> {
  await userEvent.click(await screen.findByRole('button', { name: 'Profile' }));
  const menu = await screen.findByRole('dialog', { name: 'Profile menu' });
  const name = menu.querySelector('[data-profile-name]')?.textContent ?? '';
  await userEvent.keyboard('{Escape}');
  return name;
}

export async function logOutFromMenu(): Promise<void> {
  await userEvent.click(await screen.findByRole('button', { name: 'Profile' }));
  await userEvent.click(
    within(await screen.findByRole('dialog', { name: 'Profile menu' })).getByRole('menuitem', { name: 'Log out' }),
  );
}
